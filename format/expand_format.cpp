// The expansion of a format. One scan over the format; at each position the
// numeric tokens are tried first (in the order of kNumericTokens), then the
// text tokens, then the year, and otherwise the character stands for itself.
// Everything is written straight into the caller's buffer; nothing allocates.
#include "format/expand_format.h"

#include <cstring>

#include "app/app_state.h"
#include "format/chime_alarm.h"
#include "platform/utf8.h"

namespace {

constexpr int64_t kNoValue = -1;
constexpr int kDisplayLimit = kFormatSize - 1;  // bytes before the NUL
// A sequence check stops at the first byte that does not continue it, so it
// never reads past the format's NUL even when told four bytes are there.
constexpr size_t kLongestCharacter = 4;

// Appends to the display text until it is full. Once a piece no longer fits,
// the text is cut there (on a character boundary) and nothing more is added,
// so a later short piece never stands after a missing one.
class DisplayWriter {
    static constexpr size_t kShortPiece = 16;

public:
    explicit DisplayWriter(char* buffer) : out(buffer) {}

    void Append(const char* text, size_t length) {
        if (full) return;
        size_t room = static_cast<size_t>(kDisplayLimit - used);
        // Most pieces are a few bytes and fit whole: copied without a call.
        size_t fitting = length <= room ? length : Utf8CutBytes(text, length, room);
        if (fitting <= kShortPiece)
            for (size_t i = 0; i < fitting; ++i) out[used + static_cast<int>(i)] = text[i];
        else std::memcpy(out + used, text, fitting);
        used += static_cast<int>(fitting);
        if (fitting < length) full = true;
    }

    void Finish() {
        if (!full && used < kDisplayLimit) out[used++] = ' ';
        out[used] = '\0';
    }

private:
    char* out;
    int used = 1;  // after the leading space
    bool full = false;
};

enum class Quantity {
    Hour,
    Minute,
    Second,
    Day,
    Month,
    MemoryBytes,
    MemoryKilobytes,
    MemoryMegabytes,
    DiskBytes,
    DiskKilobytes,
    DiskMegabytes,
    SystemResources,
    GdiResources,
    UserResources,
};

struct NumericToken {
    const char* text;
    bool anyCase;
    bool needsVersion310;
    Quantity quantity;
};

// The disk tokens are followed by one drive character, consumed with them.
constexpr NumericToken kNumericTokens[] = {
    {"$h", false, false, Quantity::Hour},
    {"$n", false, false, Quantity::Minute},
    {"$s", false, false, Quantity::Second},
    {"$d", false, false, Quantity::Day},
    {"$m", false, false, Quantity::Month},
    {"$MB", true, false, Quantity::MemoryBytes},
    {"$By", true, false, Quantity::MemoryBytes},
    {"$MK", true, false, Quantity::MemoryKilobytes},
    {"$Kb", true, false, Quantity::MemoryKilobytes},
    {"$MM", true, false, Quantity::MemoryMegabytes},
    {"$DB:", true, false, Quantity::DiskBytes},
    {"$DK:", true, false, Quantity::DiskKilobytes},
    {"$DM:", true, false, Quantity::DiskMegabytes},
    {"$Sys", true, true, Quantity::SystemResources},
    {"$GDI", true, true, Quantity::GdiResources},
    {"$USR", true, true, Quantity::UserResources},
};

constexpr char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr int kTokenCount = static_cast<int>(sizeof kNumericTokens / sizeof kNumericTokens[0]);
constexpr int kMostTokensPerLetter = 4;

// The numeric tokens by the folded letter after the dollar sign, each list in
// the order of kNumericTokens (-1 ends it): a '$' is held against the few
// tokens that can match there, not against all of them. Letters are
// ASCII; no token begins with another byte. A letter with more tokens than
// a list holds stops the build: the table is made by the compiler.
struct TokensByLetter {
    signed char index[128][kMostTokensPerLetter + 1];
};

constexpr TokensByLetter MakeTokensByLetter() {
    TokensByLetter table{};
    for (auto& list : table.index)
        for (signed char& entry : list) entry = -1;
    for (int token = 0; token < kTokenCount; ++token) {
        auto& list = table.index[static_cast<unsigned char>(FoldCase(kNumericTokens[token].text[1]))];
        int used = 0;
        while (list[used] >= 0) ++used;
        list[used] = static_cast<signed char>(token);
    }
    return table;
}

constexpr TokensByLetter kTokensByLetter = MakeTokensByLetter();

bool IsDiskQuantity(Quantity quantity) {
    return quantity == Quantity::DiskBytes || quantity == Quantity::DiskKilobytes ||
           quantity == Quantity::DiskMegabytes;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Each token's text as the format is compared with it: folded to lower case
// where any case matches.
struct FoldedTokens {
    char text[kTokenCount][5];
};

constexpr FoldedTokens MakeFoldedTokens() {
    FoldedTokens folded{};
    for (int token = 0; token < kTokenCount; ++token)
        for (int i = 0; kNumericTokens[token].text[i] != '\0'; ++i) {
            char c = kNumericTokens[token].text[i];
            folded.text[token][i] = kNumericTokens[token].anyCase ? FoldCase(c) : c;
        }
    return folded;
}

constexpr FoldedTokens kFoldedTokens = MakeFoldedTokens();

// Compares the token's characters after the dollar sign, which the caller
// has seen; the format's NUL differs from every token character, so a
// format that ends inside a token never matches and the compare never reads
// past it.
size_t MatchToken(const char* at, int index) {
    const char* text = kFoldedTokens.text[index];
    bool anyCase = kNumericTokens[index].anyCase;
    size_t i = 1;
    for (; text[i] != '\0'; ++i)
        if ((anyCase ? FoldCase(at[i]) : at[i]) != text[i]) return 0;
    return i;
}

// Drive numbers as the disk services count them: '@' is the current drive,
// 'A' (or 'a') is 1 and 'Z' 26; any other character names no drive.
int DriveNumber(char drive) {
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    int number = static_cast<unsigned char>(drive) - 64;
    return (number >= 0 && number <= 26) ? number : -1;
}

int64_t DiskFreeBytes(int drive) {
    DiskFreeSpace space{};
    if (drive < 0 || !GetDiskFreeSpace(static_cast<uint16_t>(drive), &space)) return kNoValue;
    return static_cast<int64_t>(space.freeClusters * space.sectorsPerCluster * space.bytesPerSector);
}

int64_t FreeMemoryShifted(UINT flag, int shift) {
    int64_t bytes = GetFreeSpace(flag);
    return bytes < 0 ? kNoValue : bytes >> shift;
}

int64_t DiskFigure(Quantity quantity, int drive) {
    int64_t bytes = DiskFreeBytes(drive);
    if (bytes == kNoValue) return kNoValue;
    if (quantity == Quantity::DiskKilobytes) return bytes / 1024;
    if (quantity == Quantity::DiskMegabytes) return bytes / 1024 / 1024;
    return bytes;
}

int64_t ValueOf(Quantity quantity, int drive) {
    const TimeFields& now = *app.now;
    switch (quantity) {
        case Quantity::Hour: return now.hour;
        case Quantity::Minute: return now.minute;
        case Quantity::Second: return now.second;
        case Quantity::Day: return now.dayOfMonth;
        case Quantity::Month: return now.month + 1;
        case Quantity::MemoryBytes: return FreeMemoryShifted(1, 0);
        case Quantity::MemoryKilobytes: return FreeMemoryShifted(0, 10);
        case Quantity::MemoryMegabytes: return FreeMemoryShifted(0, 20);
        case Quantity::SystemResources: return GetFreeSystemResources(GFSR_SYSTEMRESOURCES);
        case Quantity::GdiResources: return GetFreeSystemResources(GFSR_GDIRESOURCES);
        case Quantity::UserResources: return GetFreeSystemResources(GFSR_USERRESOURCES);
        default: return DiskFigure(quantity, drive);
    }
}

// The decimal text of `value` with at least `minimumDigits` digits, zeros on
// the left; a zero with no minimum gives no digits at all. This is what the
// conversions "%0N.Nld" (minimum N) and "%ld" (minimum 1) write: with the
// width equal to the precision, the width never adds anything.
size_t FormatNumber(int64_t value, int minimumDigits, char* text) {
    char digits[24];
    int count = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    for (; magnitude != 0; magnitude /= 10) digits[count++] = static_cast<char>('0' + magnitude % 10);
    while (count < minimumDigits) digits[count++] = '0';
    size_t length = 0;
    if (value < 0) text[length++] = '-';
    while (count > 0) text[length++] = digits[--count];
    return length;
}

void WriteNumber(DisplayWriter& writer, int64_t value, int minimumDigits) {
    char text[32];
    writer.Append(text, FormatNumber(value, minimumDigits, text));
}

class FormatScanner {
public:
    FormatScanner(const char* format, char* out, bool withResourceTokens)
        : at(format), writer(out), resourceTokens(withResourceTokens) {}

    void Run() {
        while (*at != '\0') Step();
        writer.Finish();
    }

private:
    void Step() {
        if (*at != '$') {  // every token begins with a dollar sign
            CopyLiteral();
            return;
        }
        int64_t value = kNoValue;
        if (TryNumeric(value)) {
            if (value != kNoValue) {
                WriteNumberWithWidth(value);
                return;
            }
            // A figure that has no value writes nothing; the characters after
            // it are taken within this same step, by the remaining rules.
            if (*at == '\0') return;
        }
        if (TryText()) return;
        if (TryYear()) return;
        CopyCharacter();
    }

    bool TryNumeric(int64_t& value) {
        auto letter = static_cast<unsigned char>(FoldCase(at[1]));
        if (letter >= 128) return false;
        for (const signed char* index = kTokensByLetter.index[letter]; *index >= 0; ++index) {
            const NumericToken& token = kNumericTokens[*index];
            if (token.needsVersion310 && !resourceTokens) continue;
            size_t length = MatchToken(at, *index);
            if (length == 0) continue;
            at += length;
            int drive = -1;
            if (IsDiskQuantity(token.quantity)) drive = ConsumeDrive();
            value = ValueOf(token.quantity, drive);
            return true;
        }
        return false;
    }

    // The drive is one character: a whole UTF-8 sequence is consumed, so no
    // stray continuation bytes follow. A format that ends at the colon has
    // no drive, which names no drive.
    int ConsumeDrive() {
        if (*at == '\0') return -1;
        size_t bytes = Utf8CharacterBytes(at, kLongestCharacter);
        int drive = bytes == 1 ? DriveNumber(*at) : -1;
        at += bytes;
        return drive;
    }

    void WriteNumberWithWidth(int64_t value) {
        int minimumDigits = 1;
        if (IsDigit(*at)) minimumDigits = *at++ - '0';
        WriteNumber(writer, value, minimumDigits);
    }

    bool TryText() {
        if (at[0] != '$') return false;
        const char* text = nullptr;
        size_t length = 0;
        if (at[1] == 'M') {
            text = app.monthNames[app.now->month];
            length = strnlen(text, kNameSize);
        } else if (at[1] == 'D') {
            text = app.dayNames[app.now->weekday];
            length = strnlen(text, kNameSize);
        } else if (at[1] == '$') {
            text = "$";
            length = 1;
        } else {
            return false;
        }
        at += 2;
        if (IsDigit(*at)) length = Utf8PrefixBytes(text, length, static_cast<size_t>(*at++ - '0'));
        writer.Append(text, length);
        return true;
    }

    bool TryYear() {
        if (at[0] != '$' || at[1] != 'a') return false;
        at += 2;
        int64_t year = app.now->yearsSince1900;
        if (IsDigit(*at) && *at++ != '2') year += 1900;
        WriteNumber(writer, year, 1);
        return true;
    }

    // Plain text up to the next token goes in one piece. No character's
    // bytes reach past a '$' or the NUL, so the piece is cut where a copy
    // character by character would stop.
    void CopyLiteral() {
        size_t bytes = 0;  // runs between tokens are short: no library call
        while (at[bytes] != '$' && at[bytes] != '\0') ++bytes;
        writer.Append(at, bytes);
        at += bytes;
    }

    void CopyCharacter() {
        size_t bytes = Utf8CharacterBytes(at, kLongestCharacter);
        writer.Append(at, bytes);
        at += bytes;
    }

    const char* at;
    DisplayWriter writer;
    bool resourceTokens;
};

}  // namespace

void ExpandFormat(const char* format, char* out) {
    int minorVersion = HIBYTE(LOWORD(GetVersion()));
    app.now = ReadLocalTime();
    out[0] = ' ';
    out[1] = '\0';
    CheckChimeAndAlarm();
    FormatScanner(format, out, minorVersion >= 10).Run();
}

void ExpandFormatQuietly(const char* format, char* out) {
    int minorVersion = HIBYTE(LOWORD(GetVersion()));
    app.now = ReadLocalTime();
    out[0] = ' ';
    out[1] = '\0';
    FormatScanner(format, out, minorVersion >= 10).Run();
}

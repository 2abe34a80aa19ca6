// The expansion of a format. A scan over the format finds its tokens and
// literal text; the scan of the format last expanded is kept as a list of
// pieces (FormatMemo), so the clock, which expands the same format every
// second, runs the list instead of scanning. Everything is written straight
// into the caller's buffer; nothing allocates.
#include "format/expand_format.h"

#include <cstring>

#include "format/chime_alarm.h"
#include "platform/utf8.h"
#include "state/app_state.h"

namespace {

constexpr int64_t kNoValue = -1;
constexpr int kDisplayLimit = kFormatSize - 1;  // bytes before the NUL
// A sequence check stops at the first byte that does not continue it, so it
// never reads past the format's NUL even when told four bytes are there.
constexpr size_t kLongestCharacter = 4;

// Copies a piece of at most 16 bytes as two blocks of the largest width that
// fits it twice, overlapping in the middle: a few moves, no loop, and no
// byte read or written outside the piece.
template <class Block>
void CopyOverlapping(char* to, const char* from, size_t length) {
    Block head;
    Block tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
}

[[gnu::always_inline]] inline void CopyShort(char* to, const char* from, size_t length) {
    if (length >= 8) CopyOverlapping<uint64_t>(to, from, length);
    else if (length >= 4) CopyOverlapping<uint32_t>(to, from, length);
    else if (length >= 2) CopyOverlapping<uint16_t>(to, from, length);
    else if (length == 1) *to = *from;
}

// Appends to the display text until it is full. Once a piece no longer fits,
// the text is cut there (on a character boundary) and nothing more is added,
// so a later short piece never stands after a missing one: a full text has
// no room left, and every later piece is cut to nothing.
class DisplayWriter {
    static constexpr size_t kShortPiece = 16;

public:
    explicit DisplayWriter(char* buffer) : out(buffer), cursor(buffer + 1), limit(buffer + kDisplayLimit) {}

    void Append(const char* text, size_t length) {
        if (length <= static_cast<size_t>(limit - cursor)) {
            // Most pieces are a few bytes and fit whole: copied without a call.
            if (length <= kShortPiece) CopyShort(cursor, text, length);
            else std::memcpy(cursor, text, length);
            cursor += length;
            return;
        }
        size_t fitting = Utf8CutBytes(text, length, static_cast<size_t>(limit - cursor));
        std::memcpy(cursor, text, fitting);
        cursor += fitting;
        limit = cursor;
        full = true;
    }

    // True once nothing more can be added.
    bool Full() const { return cursor == limit; }

    void Finish() {
        if (!full && cursor < out + kDisplayLimit) *cursor++ = ' ';
        *cursor = '\0';
    }

private:
    char* out;
    char* cursor;  // after the leading space to begin with
    char* limit;
    bool full = false;
};

enum class Quantity : uint8_t {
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

// The machine's figures as the current expansion has read them. A format
// may show the same figure several times ("$Kb Kb, $MM MB" reads the free
// memory, "$DK:C K, $DM:C M" the same disk), and the line is one moment:
// each source is asked once an expansion, at its first token, and its
// other tokens take that answer. BeginExpansion forgets them all.
class MachineReadings {
    static constexpr int kDrives = 27;  // the current drive and A: to Z:
    static constexpr int kMemory = kDrives;

public:
    void Forget() { readMask = 0; }

    // The platform answers both of GetFreeSpace's flags from its one
    // free-memory figure, so the first memory token's answer serves all.
    int64_t FreeMemory(UINT flag) {
        if (!Read(kMemory)) Keep(kMemory, GetFreeSpace(flag));
        return figures[kMemory];
    }

    int64_t DiskFree(int drive) {
        if (drive < 0 || drive >= kDrives) return kNoValue;
        if (!Read(drive)) Keep(drive, AskDisk(drive));
        return figures[drive];
    }

private:
    static int64_t AskDisk(int drive) {
        DiskFreeSpace space{};
        if (!GetDiskFreeSpace(static_cast<uint16_t>(drive), &space)) return kNoValue;
        return static_cast<int64_t>(space.freeClusters * space.sectorsPerCluster * space.bytesPerSector);
    }

    bool Read(int slot) const { return (readMask >> slot & 1) != 0; }

    void Keep(int slot, int64_t figure) {
        figures[slot] = figure;
        readMask |= uint64_t{1} << slot;
    }

    uint64_t readMask = 0;
    int64_t figures[kDrives + 1] = {};
};

MachineReadings readings;

int64_t DiskFreeBytes(int drive) { return readings.DiskFree(drive); }

int64_t FreeMemoryShifted(UINT flag, int shift) {
    int64_t bytes = readings.FreeMemory(flag);
    return bytes < 0 ? kNoValue : bytes >> shift;
}

int64_t DiskFigure(Quantity quantity, int drive) {
    int64_t bytes = DiskFreeBytes(drive);
    if (bytes == kNoValue) return kNoValue;
    if (quantity == Quantity::DiskKilobytes) return bytes / 1024;
    if (quantity == Quantity::DiskMegabytes) return bytes / 1024 / 1024;
    return bytes;
}

bool IsTimeQuantity(Quantity quantity) { return quantity <= Quantity::Month; }

// The fields of the time quantities, in their order; the month counts from 1.
constexpr int16_t TimeFields::*kTimeFields[] = {&TimeFields::hour, &TimeFields::minute, &TimeFields::second,
                                                &TimeFields::dayOfMonth, &TimeFields::month};

int64_t TimeValue(Quantity quantity) {
    return (*app.now).*kTimeFields[static_cast<int>(quantity)] + (quantity == Quantity::Month ? 1 : 0);
}

int64_t ValueOf(Quantity quantity, int drive) {
    if (IsTimeQuantity(quantity)) return TimeValue(quantity);
    switch (quantity) {
        case Quantity::MemoryBytes: return FreeMemoryShifted(1, 0);
        case Quantity::MemoryKilobytes: return FreeMemoryShifted(0, 10);
        case Quantity::MemoryMegabytes: return FreeMemoryShifted(0, 20);
        case Quantity::SystemResources: return GetFreeSystemResources(GFSR_SYSTEMRESOURCES);
        case Quantity::GdiResources: return GetFreeSystemResources(GFSR_GDIRESOURCES);
        case Quantity::UserResources: return GetFreeSystemResources(GFSR_USERRESOURCES);
        default: return DiskFigure(quantity, drive);
    }
}

// Two decimal digits for each value below 100, for the numbers of the time
// fields and the percentages, which are most of what a line shows.
struct DigitPairs {
    char text[200];
};

constexpr DigitPairs MakeDigitPairs() {
    DigitPairs pairs{};
    for (size_t value = 0; value < 100; ++value) {
        pairs.text[2 * value] = static_cast<char>('0' + value / 10);
        pairs.text[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
    return pairs;
}

constexpr DigitPairs kDigitPairs = MakeDigitPairs();

// The decimal text of `value` with at least `minimumDigits` digits, zeros on
// the left; a zero with no minimum gives no digits at all. This is what the
// conversions "%0N.Nld" (minimum N) and "%ld" (minimum 1) write: with the
// width equal to the precision, the width never adds anything. The digits
// are made from the right, two at a time, and end at `end`; the text's
// first byte is returned.
constexpr size_t kLongestNumber = 24;  // a sign and at most twenty digits, or the nine of a minimum

char* FormatNumber(int64_t value, int minimumDigits, char* end) {
    char* first = end;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    for (; magnitude >= 100; magnitude /= 100) {
        first -= 2;
        std::memcpy(first, kDigitPairs.text + 2 * (magnitude % 100), 2);
    }
    if (magnitude >= 10) {
        first -= 2;
        std::memcpy(first, kDigitPairs.text + 2 * magnitude, 2);
    } else if (magnitude > 0) {
        *--first = static_cast<char>('0' + magnitude);
    }
    while (end - first < minimumDigits) *--first = '0';
    if (value < 0) *--first = '-';
    return first;
}

// The same text, appended. The numbers of the time fields and the
// percentages, below 100 with at most two digits asked for, are taken
// from the table without a call.
inline void WriteNumber(DisplayWriter& writer, int64_t value, int minimumDigits) {
    if (value >= 0 && value < 100 && minimumDigits <= 2) {
        size_t digits = (value >= 10 || minimumDigits == 2) ? 2 : (value > 0 || minimumDigits == 1) ? 1 : 0;
        size_t last = 2 * static_cast<size_t>(value) + 1;
        writer.Append(kDigitPairs.text + last + 1 - digits, digits);
        return;
    }
    char text[kLongestNumber];
    char* end = text + sizeof text;
    char* first = FormatNumber(value, minimumDigits, end);
    writer.Append(first, static_cast<size_t>(end - first));
}

enum class NameKind : uint8_t { Month, Day };

// "$a" is the year less 1900, "$a2" its last two digits, "$a" with any
// other digit the whole year.
enum class YearForm : uint8_t { SinceNineteenHundred, TwoDigits, Full };

constexpr int kNoWidth = -1;

// Where the scan's findings go: the display text itself, or the memo of
// the format, which keeps them for the next expansions of the same text.
// Both take the same calls; the display takes them as below.
class DisplayOutput {
public:
    explicit DisplayOutput(char* out) : writer(out) {}

    // The figure of a numeric token; kNoValue when it has none. `resumeAt`
    // is where the format goes on after the token (for the memo).
    // A figure past the end of a full line writes nothing whatever its
    // value, so its source is not asked.
    int64_t Figure(Quantity quantity, int drive, size_t /*resumeAt*/) {
        return writer.Full() ? 0 : ValueOf(quantity, drive);
    }
    bool Full() const { return writer.Full(); }
    void Number(int64_t value, int minimumDigits) { WriteNumber(writer, value, minimumDigits); }

    // A month or day name, cut to `width` characters when there is one.
    void Name(NameKind kind, int width) {
        const char* text = kind == NameKind::Month ? app.monthNames[app.now->month] : app.dayNames[app.now->weekday];
        size_t length = strnlen(text, kNameSize);
        if (width != kNoWidth) length = PrefixBytes(text, length, static_cast<size_t>(width));
        writer.Append(text, length);
    }

    void Year(YearForm form) {
        int64_t year = app.now->yearsSince1900;
        if (form == YearForm::SinceNineteenHundred) WriteNumber(writer, year, 1);
        else if (form == YearForm::TwoDigits) WriteNumber(writer, ((year + 1900) % 100 + 100) % 100, 2);
        else WriteNumber(writer, year + 1900, 1);
    }

    void Literal(const char* text, size_t length) { writer.Append(text, length); }
    void Finish() { writer.Finish(); }

private:
    // ASCII characters are a byte each; the first other byte hands the rest
    // of the count to the UTF-8 rules.
    static size_t PrefixBytes(const char* text, size_t length, size_t characters) {
        size_t bytes = 0;
        for (; bytes < characters && bytes < length; ++bytes)
            if (static_cast<unsigned char>(text[bytes]) >= 0x80)
                return bytes + Utf8PrefixBytes(text + bytes, length - bytes, characters - bytes);
        return bytes;
    }

    DisplayWriter writer;
};

// One scan over the format, telling `output` what it finds: at each position
// the numeric tokens are tried first (in the order of kNumericTokens), then
// the text tokens, then the year, and otherwise the character stands for
// itself.
template <class Output>
class FormatScanner {
public:
    FormatScanner(const char* format, size_t from, Output& sink, bool withResourceTokens)
        : start(format), at(format + from), output(sink), resourceTokens(withResourceTokens) {}

    void Run() {
        while (*at != '\0') Step();
        output.Finish();
    }

    // Goes on from just after a numeric token whose figure had no value.
    void RunAfterMissingFigure() {
        StepAfterMissingFigure();
        Run();
    }

private:
    void Step() {
        if (*at != '$') {  // every token begins with a dollar sign
            CopyLiteral();
            return;
        }
        if (TryNumeric()) return;
        if (TryText()) return;
        if (TryYear()) return;
        CopyCharacter();
    }

    // A figure that has no value writes nothing; the characters after it
    // are taken within this same step, by the remaining rules.
    void StepAfterMissingFigure() {
        if (*at == '\0') return;
        if (TryText()) return;
        if (TryYear()) return;
        CopyCharacter();
    }

    bool TryNumeric() {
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
            int64_t value = output.Figure(token.quantity, drive, static_cast<size_t>(at - start));
            if (value == kNoValue) StepAfterMissingFigure();
            else WriteNumberWithWidth(value);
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
        output.Number(value, minimumDigits);
    }

    bool TryText() {
        if (at[0] != '$' || (at[1] != 'M' && at[1] != 'D' && at[1] != '$')) return false;
        const char* dollar = at;
        char kind = at[1];
        at += 2;
        int width = kNoWidth;
        if (IsDigit(*at)) width = *at++ - '0';
        if (kind == '$') output.Literal(dollar, width == 0 ? 0 : 1);  // one character, cut to the width
        else output.Name(kind == 'M' ? NameKind::Month : NameKind::Day, width);
        return true;
    }

    bool TryYear() {
        if (at[0] != '$' || at[1] != 'a') return false;
        at += 2;
        YearForm form = YearForm::SinceNineteenHundred;
        if (IsDigit(*at)) form = *at++ == '2' ? YearForm::TwoDigits : YearForm::Full;
        output.Year(form);
        return true;
    }

    // Plain text up to the next token goes in one piece. No character's
    // bytes reach past a '$' or the NUL, so the piece is cut where a copy
    // character by character would stop.
    void CopyLiteral() {
        size_t bytes = 0;  // runs between tokens are short: no library call
        while (at[bytes] != '$' && at[bytes] != '\0') ++bytes;
        output.Literal(at, bytes);
        at += bytes;
    }

    void CopyCharacter() {
        size_t bytes = Utf8CharacterBytes(at, kLongestCharacter);
        output.Literal(at, bytes);
        at += bytes;
    }

    const char* start;
    const char* at;
    Output& output;
    bool resourceTokens;
};

// The memo of the last format expanded: the scan's findings as a short list
// of pieces (literal text, figures with their widths, names, the year), kept
// with a copy of the text they came from, so that while the clock shows the
// same format a second's expansion runs the list and does not scan. The
// text is compared at every expansion, not its address: the dialogs write a
// new format into the same buffer. A format longer than the copy holds, or
// with more pieces than the list holds, is scanned every time.
//
// Pieces of literal text are joined: no character's bytes reach across the
// '$' at which one piece ends and the next begins, so the display is cut on
// the same boundaries as for the two apart. A figure that has no value at
// some second (a disk that is gone) hands the rest of the format to the
// scanner from just after its token, as the scan would have gone on.
class FormatMemo {
    static constexpr int kMostPieces = 40;

    enum class Kind : uint8_t { Text, TimeFigure, Figure, Month, Day, Year };

    // A token and the literal text after it; the first piece may be the
    // text before the first token alone (kind Text).
    struct Piece {
        Kind kind;
        uint8_t argument;  // figure: the quantity; name: the width + 1; year: its form
        uint8_t drive;     // figure: the drive + 1
        uint8_t digits;    // figure: the minimum number of digits
        uint8_t resumeAt;  // figure: where the format goes on after the token
        uint8_t textAt;    // the literal text: its offset in `literals`
        uint8_t textLength;
    };

public:
    // True when the memo holds `format`'s pieces, made afresh if needed.
    bool Holds(const char* format, bool withResourceTokens) {
        if (made && resourceTokens == withResourceTokens && std::strcmp(format, text) == 0) return fits;
        Make(format, withResourceTokens);
        return made && fits;
    }

    void Run(char* out) const {
        DisplayOutput output(out);
        for (const Piece* piece = pieces; piece != pieces + count; ++piece) {
            switch (piece->kind) {
                case Kind::Text: break;
                case Kind::TimeFigure:
                    output.Number(TimeValue(static_cast<Quantity>(piece->argument)), piece->digits);
                    break;
                case Kind::Figure: {
                    int64_t value = output.Full() ? 0
                                                  : ValueOf(static_cast<Quantity>(piece->argument), piece->drive - 1);
                    if (value == kNoValue) {
                        FormatScanner<DisplayOutput>(text, piece->resumeAt, output, resourceTokens)
                            .RunAfterMissingFigure();
                        return;
                    }
                    output.Number(value, piece->digits);
                    break;
                }
                case Kind::Month: output.Name(NameKind::Month, piece->argument - 1); break;
                case Kind::Day: output.Name(NameKind::Day, piece->argument - 1); break;
                case Kind::Year: output.Year(static_cast<YearForm>(piece->argument)); break;
            }
            if (piece->textLength != 0) output.Literal(literals + piece->textAt, piece->textLength);
        }
        output.Finish();
    }

    // The memo as the scanner's output: each finding becomes a piece. A
    // figure is taken to have a value; Run finds out at each second.
    int64_t Figure(Quantity quantity, int drive, size_t resumeAt) {
        // The time fields always have a value.
        pending = {IsTimeQuantity(quantity) ? Kind::TimeFigure : Kind::Figure,
                   static_cast<uint8_t>(quantity),
                   static_cast<uint8_t>(drive + 1),
                   0,
                   static_cast<uint8_t>(resumeAt),
                   0,
                   0};
        return 0;
    }

    void Number(int64_t /*value*/, int minimumDigits) {
        pending.digits = static_cast<uint8_t>(minimumDigits);
        Add(pending);
    }

    void Name(NameKind name, int width) {
        Add({name == NameKind::Month ? Kind::Month : Kind::Day, static_cast<uint8_t>(width + 1), 0, 0, 0, 0, 0});
    }

    void Year(YearForm form) { Add({Kind::Year, static_cast<uint8_t>(form), 0, 0, 0, 0, 0}); }

    // Literal text joins the text of the last piece: the literal bytes are
    // kept in order, so its text ends where the new bytes go.
    void Literal(const char* bytes, size_t length) {
        if (length == 0) return;
        if (count == 0) Add({Kind::Text, 0, 0, 0, 0, 0, 0});
        if (!fits) return;
        // The literal bytes never outnumber the format's, which fit `text`.
        std::memcpy(literals + literalBytes, bytes, length);
        literalBytes += length;
        pieces[count - 1].textLength = static_cast<uint8_t>(pieces[count - 1].textLength + length);
    }

    void Finish() {}

private:
    [[gnu::noinline]] void Make(const char* format, bool withResourceTokens) {
        made = false;
        size_t length = strnlen(format, sizeof text);
        if (length == sizeof text) return;  // longer than the copy holds
        std::memcpy(text, format, length + 1);
        resourceTokens = withResourceTokens;
        count = 0;
        literalBytes = 0;
        fits = true;
        FormatScanner<FormatMemo>(text, 0, *this, resourceTokens).Run();
        made = true;
    }

    void Add(Piece piece) {
        if (count == kMostPieces) {
            fits = false;
            return;
        }
        piece.textAt = static_cast<uint8_t>(literalBytes);
        pieces[count++] = piece;
    }

    char text[kFormatSize] = "";
    bool made = false;
    bool fits = false;
    bool resourceTokens = false;
    int count = 0;
    Piece pieces[kMostPieces] = {};
    Piece pending = {};
    size_t literalBytes = 0;
    char literals[kFormatSize] = "";
};

FormatMemo memo;

bool ResourceTokensReported() { return HIBYTE(LOWORD(GetVersion())) >= 10; }

// The figures are read after the chime and alarm check: an alarm box held
// open there runs expansions of its own.
void Expand(const char* format, char* out, bool resourceTokens) {
    readings.Forget();
    if (memo.Holds(format, resourceTokens)) {
        memo.Run(out);
        return;
    }
    DisplayOutput output(out);
    FormatScanner<DisplayOutput>(format, 0, output, resourceTokens).Run();
}

}  // namespace

namespace {

// What every expansion does first: the local time read afresh and the
// display text begun; true when the resource tokens count.
bool BeginExpansion(char* out) {
    bool resourceTokens = ResourceTokensReported();
    app.now = ReadLocalTime();
    out[0] = ' ';
    out[1] = '\0';
    return resourceTokens;
}

}  // namespace

void ExpandFormat(const char* format, char* out) {
    bool resourceTokens = BeginExpansion(out);
    CheckChimeAndAlarm();
    Expand(format, out, resourceTokens);
}

void ExpandFormatQuietly(const char* format, char* out) { Expand(format, out, BeginExpansion(out)); }

void ExpandFormatByScanningForTesting(const char* format, char* out) {
    bool resourceTokens = BeginExpansion(out);
    readings.Forget();
    DisplayOutput output(out);
    FormatScanner<DisplayOutput>(format, 0, output, resourceTokens).Run();
}

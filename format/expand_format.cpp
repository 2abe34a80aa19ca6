// The expansion of a format. A scan over the format finds its tokens and
// literal text; the scan of the format last expanded is kept as a list of
// pieces (FormatMemo), so the clock, which expands the same format every
// second, runs the list instead of scanning. Everything is written straight
// into the caller's buffer; nothing allocates.
#include "format/expand_format.h"

#include <cstring>

#include "format/chime_alarm.h"
#include "format/variables.h"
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

constexpr char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr int kMostTokensPerLetter = 6;

// Where two tokens could match at one place, the one tried first: figures
// before texts before the year, exact case before any case, then the order
// of kVariables.
constexpr int MatchRank(const Variable& variable) {
    int kind = variable.kind == VariableKind::Figure ? 0 : variable.kind == VariableKind::Text ? 2 : 4;
    return kind + (variable.anyCase ? 1 : 0);
}

// The tokens by the folded letter after the dollar sign, each list in the
// order they are tried (-1 ends it): a '$' is held against the few tokens
// that can match there, not against all of them. Letters are ASCII; no
// token begins with another byte. A letter with more tokens than a list
// holds stops the build: the table is made by the compiler.
struct TokensByLetter {
    signed char index[128][kMostTokensPerLetter + 1];
};

constexpr TokensByLetter MakeTokensByLetter() {
    TokensByLetter table{};
    for (auto& list : table.index)
        for (signed char& entry : list) entry = -1;
    for (int token = 0; token < kVariableRows; ++token) {
        auto& list = table.index[static_cast<unsigned char>(FoldCase(kVariables[token].token[1]))];
        int used = 0;
        while (list[used] >= 0) ++used;
        int at = used;  // after every token of the same or an earlier rank
        while (at > 0 && MatchRank(kVariables[list[at - 1]]) > MatchRank(kVariables[token])) {
            list[at] = list[at - 1];
            --at;
        }
        list[at] = static_cast<signed char>(token);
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
    char text[kVariableRows][5];
};

constexpr FoldedTokens MakeFoldedTokens() {
    FoldedTokens folded{};
    for (int token = 0; token < kVariableRows; ++token)
        for (int i = 0; kVariables[token].token[i] != '\0'; ++i) {
            char c = kVariables[token].token[i];
            folded.text[token][i] = kVariables[token].anyCase ? FoldCase(c) : c;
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
    bool anyCase = kVariables[index].anyCase;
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

// The ISO 8601 week: weeks begin on Monday, and week 1 is the one that holds
// the year's first Thursday, so the days around New Year may belong to the
// last week of the year before (52 or 53) or to week 1 of the next.
bool HasWeek53(int year) {
    auto januaryFirstWeekday = [](int y) {  // 0 = Sunday
        int before = y - 1;
        return (1 + 365 * before + before / 4 - before / 100 + before / 400) % 7;
    };
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int first = januaryFirstWeekday(year);
    return first == 4 || (leap && first == 3);
}

int64_t IsoWeek(const TimeFields& time) {
    int year = time.yearsSince1900 + 1900;
    int isoWeekday = (time.weekday + 6) % 7 + 1;  // Monday 1 to Sunday 7
    int week = (time.dayOfYear + 1 - isoWeekday + 10) / 7;
    if (week < 1) return HasWeek53(year - 1) ? 53 : 52;
    if (week == 53 && !HasWeek53(year)) return 1;
    return week;
}

// How each figure of the local time is read, in the order of Quantity.
struct TimeReader {
    Quantity quantity;
    int64_t (*read)(const TimeFields& time);
};

constexpr TimeReader kTimeReaders[] = {
    {Quantity::Hour, [](const TimeFields& t) -> int64_t { return t.hour; }},
    {Quantity::Minute, [](const TimeFields& t) -> int64_t { return t.minute; }},
    {Quantity::Second, [](const TimeFields& t) -> int64_t { return t.second; }},
    {Quantity::Day, [](const TimeFields& t) -> int64_t { return t.dayOfMonth; }},
    {Quantity::Month, [](const TimeFields& t) -> int64_t { return t.month + 1; }},
    {Quantity::Hour12, [](const TimeFields& t) -> int64_t { return t.hour % 12 == 0 ? 12 : t.hour % 12; }},
    {Quantity::WeekNumber, IsoWeek},
    {Quantity::DayOfYear, [](const TimeFields& t) -> int64_t { return t.dayOfYear + 1; }},
};

constexpr int kTimeQuantities = static_cast<int>(sizeof kTimeReaders / sizeof kTimeReaders[0]);

constexpr bool TimeReadersInQuantityOrder() {
    for (int i = 0; i < kTimeQuantities; ++i)
        if (static_cast<int>(kTimeReaders[i].quantity) != i) return false;
    return true;
}

// The time's figures always have a value: the memo takes them without the
// check that a machine's figure needs. They are told apart by their place.
static_assert(TimeReadersInQuantityOrder(), "kTimeReaders follows the order of Quantity");
static_assert(static_cast<int>(Quantity::MemoryBytes) == kTimeQuantities,
              "the time's quantities come first, each with its reader, then the machine's");

bool IsTimeQuantity(Quantity quantity) { return static_cast<int>(quantity) < kTimeQuantities; }

int64_t TimeValue(Quantity quantity) { return kTimeReaders[static_cast<int>(quantity)].read(*app.now); }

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

// "$a" is the year less 1900, "$a2" its last two digits, "$a" with any
// other digit the whole year.
enum class YearForm : uint8_t { SinceNineteenHundred, TwoDigits, Full };

constexpr int kNoWidth = -1;

// The zone's offset east of UTC as a sign, hours and minutes ("+0100",
// "-0530"), into `text` of at least six bytes; its length is returned.
size_t ZoneOffsetText(int32_t offsetSeconds, char* text) {
    text[0] = offsetSeconds < 0 ? '-' : '+';
    size_t minutes = static_cast<size_t>(offsetSeconds < 0 ? -int64_t{offsetSeconds} : offsetSeconds) / 60;
    size_t hours = minutes / 60 % 100;
    std::memcpy(text + 1, kDigitPairs.text + 2 * hours, 2);
    std::memcpy(text + 3, kDigitPairs.text + 2 * (minutes % 60), 2);
    return 5;
}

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

    // A text token's text, cut to `width` characters when there is one.
    void Text(TextKind kind, int width) {
        char offset[8];
        const char* text = offset;
        size_t length = 0;
        const platform::LocalZone& zone = platform::ReadLocalZone();
        switch (kind) {
            case TextKind::MonthName: text = app.monthNames[app.now->month]; break;
            case TextKind::DayName: text = app.dayNames[app.now->weekday]; break;
            case TextKind::Dollar: text = "$"; break;
            case TextKind::Meridiem: text = app.now->hour < 12 ? "AM" : "PM"; break;
            case TextKind::ZoneName: text = zone.abbreviation; break;
            case TextKind::ZoneOffset: length = ZoneOffsetText(zone.offsetSeconds, offset); break;
        }
        // A name slot may be full, with no NUL; the zone's name always ends.
        if (text != offset) length = strnlen(text, kind == TextKind::ZoneName ? sizeof zone.abbreviation : kNameSize);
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
// the tokens are tried in the order of kTokensByLetter, and otherwise the
// character stands for itself.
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
        if (TryToken(true)) return;
        CopyCharacter();
    }

    // A figure that has no value writes nothing; the characters after it
    // are taken within this same step, by the remaining rules.
    void StepAfterMissingFigure() {
        if (*at == '\0') return;
        if (*at == '$' && TryToken(false)) return;
        CopyCharacter();
    }

    // The tokens that begin with the letter after the dollar sign, in the
    // order they are tried; the figures only when `withFigures`.
    bool TryToken(bool withFigures) {
        auto letter = static_cast<unsigned char>(FoldCase(at[1]));
        if (letter >= 128) return false;
        for (const signed char* index = kTokensByLetter.index[letter]; *index >= 0; ++index) {
            const Variable& token = kVariables[*index];
            if (token.kind == VariableKind::Figure && !withFigures) continue;
            if (token.needsVersion310 && !resourceTokens) continue;
            size_t length = MatchToken(at, *index);
            if (length == 0) continue;
            at += length;
            if (token.kind == VariableKind::Figure) TakeFigure(token.quantity);
            else if (token.kind == VariableKind::Text) TakeText(token.text);
            else TakeYear();
            return true;
        }
        return false;
    }

    void TakeFigure(Quantity quantity) {
        int drive = -1;
        if (IsDiskQuantity(quantity)) drive = ConsumeDrive();
        int64_t value = output.Figure(quantity, drive, static_cast<size_t>(at - start));
        if (value == kNoValue) StepAfterMissingFigure();
        else WriteNumberWithWidth(value);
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

    void TakeText(TextKind kind) {
        int width = kNoWidth;
        if (IsDigit(*at)) width = *at++ - '0';
        // The dollar sign is literal text, which the memo joins to the rest.
        if (kind == TextKind::Dollar) output.Literal("$", width == 0 ? 0 : 1);
        else output.Text(kind, width);
    }

    void TakeYear() {
        YearForm form = YearForm::SinceNineteenHundred;
        if (IsDigit(*at)) form = *at++ == '2' ? YearForm::TwoDigits : YearForm::Full;
        output.Year(form);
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

    enum class Kind : uint8_t { Opening, TimeFigure, Figure, Text, Year };

    // A token and the literal text after it; the first piece may be the
    // text before the first token alone (kind Opening).
    struct Piece {
        Kind kind;
        uint8_t argument;  // figure: the quantity; text: its kind; year: its form
        uint8_t drive;     // figure: the drive + 1
        uint8_t digits;    // figure: the minimum number of digits; text: the width + 1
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
                case Kind::Opening: break;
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
                case Kind::Text: output.Text(static_cast<TextKind>(piece->argument), piece->digits - 1); break;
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

    void Text(TextKind kind, int width) {
        Add({Kind::Text, static_cast<uint8_t>(kind), 0, static_cast<uint8_t>(width + 1), 0, 0, 0});
    }

    void Year(YearForm form) { Add({Kind::Year, static_cast<uint8_t>(form), 0, 0, 0, 0, 0}); }

    // Literal text joins the text of the last piece: the literal bytes are
    // kept in order, so its text ends where the new bytes go.
    void Literal(const char* bytes, size_t length) {
        if (length == 0) return;
        if (count == 0) Add({Kind::Opening, 0, 0, 0, 0, 0, 0});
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

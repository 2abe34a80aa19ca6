// The variables of the format language, one row each: the token as a format
// writes it, what it stands for, and the text the variable picker shows for
// it. The expansion matches its tokens from this table and the picker's rows
// are made from it, so a variable is added in one place.
#pragma once

#include <cstddef>
#include <cstdint>

// The figures a numeric token writes. The ones read from the local time come
// first, so that the expansion tells them from the machine's figures (which
// may have no value at some second) by their place; expand_format.cpp
// checks that order when it builds.
enum class Quantity : uint8_t {
    Hour,
    Minute,
    Second,
    Day,
    Month,
    Hour12,
    WeekNumber,
    DayOfYear,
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

// The texts a text token writes (a digit after it caps its characters).
enum class TextKind : uint8_t { MonthName, DayName, Dollar, Meridiem, ZoneName, ZoneOffset };

// How a token reads on: a figure takes a digit as its least number of digits,
// a text as the most characters it writes, the year as the choice of the
// full year (any digit but 2).
enum class VariableKind : uint8_t { Figure, Text, Year };

struct Variable {
    const char* token;        // as matched; the disk tokens end at the colon
    VariableKind kind;        //
    Quantity quantity;        // a figure's
    TextKind text;            // a text's
    bool anyCase;             // the letters match in either case
    bool needsVersion310;     // no token below Windows 3.10
    const char* shown;        // the picker's token; null: the picker leaves it out
    const char* description;  // the picker's description
};

constexpr Variable Figure(const char* token, Quantity quantity, const char* description) {
    return {token, VariableKind::Figure, quantity, TextKind::MonthName, false, false, token, description};
}

constexpr Variable Text(const char* token, TextKind text, const char* description) {
    return {token, VariableKind::Text, Quantity::Hour, text, false, false, token, description};
}

constexpr Variable AnyCase(Variable variable) {
    variable.anyCase = true;
    return variable;
}

constexpr Variable ShownAs(const char* shown, Variable variable) {
    variable.shown = shown;
    return variable;
}

constexpr Variable NotShown(Variable variable) { return ShownAs(nullptr, variable); }

constexpr Variable Resource(const char* token, Quantity quantity, const char* shown, const char* description) {
    Variable variable = ShownAs(shown, AnyCase(Figure(token, quantity, description)));
    variable.needsVersion310 = true;
    return variable;
}

// The picker lists the shown rows in this order. Where two tokens could match
// at the same place, the scan tries the figures first, those of exact case
// before those of any case, then the texts, then the year, each in this order:
// "$mb" is the month and "b", "$MB" the free memory, "$M" the month's name.
// The letters of the later rows began no token before, so no format stored
// earlier meant anything but their text by them.
inline constexpr Variable kVariables[] = {
    Text("$M", TextKind::MonthName, "Month name"),
    Text("$D", TextKind::DayName, "Day name"),
    Figure("$m", Quantity::Month, "Month"),
    Figure("$d", Quantity::Day, "Day"),
    {"$a", VariableKind::Year, Quantity::Hour, TextKind::MonthName, false, false, "$a", "Year-1900 ($a2: 00-99)"},
    Figure("$h", Quantity::Hour, "Hour"),
    Figure("$n", Quantity::Minute, "Minute"),
    Figure("$s", Quantity::Second, "Second"),
    AnyCase(Figure("$MB", Quantity::MemoryBytes, "Memory Bytes Free")),
    AnyCase(Figure("$MK", Quantity::MemoryKilobytes, "Memory Kbytes Free")),
    AnyCase(Figure("$MM", Quantity::MemoryMegabytes, "Memory Mbytes Free")),
    ShownAs("$DB:drv", AnyCase(Figure("$DB:", Quantity::DiskBytes, "Disk drv (C,..) Bytes Free"))),
    ShownAs("$DK:drv", AnyCase(Figure("$DK:", Quantity::DiskKilobytes, "Disk drv (C,..) Kbytes Free"))),
    ShownAs("$DM:drv", AnyCase(Figure("$DM:", Quantity::DiskMegabytes, "Disk drv (C,..) Mbytes Free"))),
    Resource("$Sys", Quantity::SystemResources, "$Sys", "Sys Resourses %"),
    Resource("$GDI", Quantity::GdiResources, "$Gdi", "GDI Resourses %"),
    Resource("$USR", Quantity::UserResources, "$Usr", "User Resourses %"),
    Figure("$I", Quantity::Hour12, "Hour of 12 (1-12)"),
    Text("$p", TextKind::Meridiem, "AM or PM"),
    Figure("$V", Quantity::WeekNumber, "Week (ISO 8601)"),
    Figure("$j", Quantity::DayOfYear, "Day of the year"),
    Text("$Z", TextKind::ZoneName, "Time zone"),
    Text("$z", TextKind::ZoneOffset, "Offset from UTC"),
    // Second forms and the dollar sign, which the picker does not offer.
    NotShown(AnyCase(Figure("$By", Quantity::MemoryBytes, ""))),
    NotShown(AnyCase(Figure("$Kb", Quantity::MemoryKilobytes, ""))),
    NotShown(Text("$$", TextKind::Dollar, "")),
};

constexpr int kVariableRows = static_cast<int>(sizeof kVariables / sizeof kVariables[0]);

constexpr int CountShownVariables() {
    int shown = 0;
    for (const Variable& variable : kVariables)
        if (variable.shown != nullptr) ++shown;
    return shown;
}

// The picker's rows: each is the shown token padded with spaces to eight
// characters, a tab and the description.
constexpr int kVariableCount = CountShownVariables();
constexpr size_t kCatalogRowSize = 48;

class VariableCatalogRows {
public:
    constexpr VariableCatalogRows() {
        int row = 0;
        for (const Variable& variable : kVariables)
            if (variable.shown != nullptr) Fill(text[row++], variable);
    }

    constexpr const char* operator[](int row) const { return text[row]; }
    constexpr const char (*begin() const)[kCatalogRowSize] { return text; }
    constexpr const char (*end() const)[kCatalogRowSize] { return text + kVariableCount; }

private:
    // A row that would not fit stops the build: the compiler writes past
    // no array.
    static constexpr void Fill(char* row, const Variable& variable) {
        size_t at = 0;
        for (const char* c = variable.shown; *c != '\0'; ++c) row[at++] = *c;
        while (at < 8) row[at++] = ' ';
        row[at++] = '\t';
        for (const char* c = variable.description; *c != '\0'; ++c) row[at++] = *c;
        row[at] = '\0';
    }

    char text[kVariableCount][kCatalogRowSize] = {};
};

inline constexpr VariableCatalogRows VariableCatalog;

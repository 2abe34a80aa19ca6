#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "tests/support/clock_fixture.h"

namespace {

struct LocalTime {
    int year, month, day, hour, minute, second;
};

constexpr LocalTime kMonday1996 = {1996, 4, 22, 9, 5, 7};
constexpr LocalTime kSaturday2000 = {2000, 1, 1, 0, 7, 0};
constexpr LocalTime kSeptember = {1996, 9, 2, 9, 5, 7};
constexpr LocalTime kFebruary2027 = {2027, 2, 1, 12, 0, 0};
constexpr LocalTime kYear2005 = {2005, 6, 1, 12, 0, 0};

struct ExpansionCase {
    const char* format;
    LocalTime time;
    const char* expected;  // without the added spaces
};

// With memory 900 KiB free, system resources 65 %, GDI 80 %, USER 65 % and
// the disks of FakeDisks.
const ExpansionCase kExpansions[] = {
    {"$M $d, $D $a4, $h2:$n2:$s2", kMonday1996, "April 22, Monday 1996, 09:05:07"},
    {"$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%", kMonday1996, "Apr 22, Mon, 09:05:07 - 900 Kb 65%"},
    {"$h2:$n2", kMonday1996, "09:05"},
    {"$$5 $mb", kMonday1996, "$ 4b"},
    {"", kMonday1996, ""},
    {"$d2/$m2/$a2", kSaturday2000, "01/01/00"},
    {"$", kMonday1996, "$"},
    {"$x", kMonday1996, "$x"},
    {"$$$", kMonday1996, "$$"},
    {"$$h", kMonday1996, "$h"},
    {"$h0:$n2", kSaturday2000, ":07"},
    {"$h:$n", kSaturday2000, "0:7"},
    {"$s0|$s9|$s", kMonday1996, "7|000000007|7"},
    // "$a2" is the year's last two digits, "$a" the year less 1900.
    {"$a|$a2|$a4|$a9", kMonday1996, "96|96|1996|1996"},
    {"$a|$a2|$a4", kSaturday2000, "100|00|2000"},
    {"$a|$a2|$a4", kFebruary2027, "127|27|2027"},
    {"$a|$a2", kYear2005, "105|05"},
    {"$a25", kMonday1996, "965"},
    {"[$M0]$M3 $D9", kSeptember, "[]Sep Monday"},
    {"$M12", kMonday1996, "A2"},
    // Exact compares come first: these are time fields followed by text.
    {"$db:c|$sys|$mB", kMonday1996, "22b:c|7ys|4B"},
    // The memory, disk and resource tokens in any case where they are reached.
    {"$Mb|$MK|$Mk|$by|$kb|$MM", kMonday1996, "921600|900|900|921600|900|0"},
    {"$DB:c3|$DK:C|$Dm:c|$dk:c", kMonday1996, "12288000|12000|11|22k:c"},
    {"$DB:@", kMonday1996, "7"},
    {"$DB:@5", kMonday1996, "00007"},
    {"$DB:d", kMonday1996, "5497558138880"},
    {"$Sys|$SYS|$GDI|$Gdi|$USR|$usr|$gdi", kMonday1996, "65|65|80|80|65|65|80"},
    // A disk that does not exist gives no figure; what follows is taken by
    // the text, year and copy rules within the same step.
    {"[$DB:Q]", kMonday1996, "[]"},
    {"$DB:Q5", kMonday1996, "5"},
    {"$DB:Q$M", kMonday1996, "April"},
    {"$DB:Q$h", kMonday1996, "$h"},
    {"$DB:Q$a4", kMonday1996, "1996"},
    {"$DB:1|$DB:[", kMonday1996, "|"},
    {"$DB:\xC3\xA9!", kMonday1996, "!"},
    {"x$DB:", kMonday1996, "x"},
    {"$DB", kMonday1996, "MondayB"},
    // A sequence cut short by a token or the end stays bytes of its own.
    {"a\xE2\x82$$b\xF0\x9F\x98", kMonday1996, "a\xE2\x82$b\xF0\x9F\x98"},
    // The format never serves as a conversion.
    {"%d %s %n 100%", kMonday1996, "%d %s %n 100%"},
};

class ExpandFormatTest : public testing_support::ClockFixture {};

TEST_F(ExpandFormatTest, ExpandsEachFormatOfTheTable) {
    for (const ExpansionCase& c : kExpansions) {
        platform::SetVirtualLocalTime(c.time.year, c.time.month, c.time.day, c.time.hour, c.time.minute, c.time.second);
        EXPECT_EQ(Expand(c.format), " " + std::string(c.expected) + " ") << "format: " << c.format;
    }
}

TEST_F(ExpandFormatTest, LeavesTheTimeUsedInNow) {
    Expand("");
    ASSERT_NE(app.now, nullptr);
    EXPECT_EQ(app.now->hour, 9);
    EXPECT_EQ(app.now->minute, 5);
    EXPECT_EQ(app.now->second, 7);
    EXPECT_EQ(app.now->dayOfMonth, 22);
    EXPECT_EQ(app.now->month, 3);
    EXPECT_EQ(app.now->yearsSince1900, 96);
    EXPECT_EQ(app.now->weekday, 1);
    platform::AdvanceVirtualTime(60 * 1000);
    Expand("");
    EXPECT_EQ(app.now->minute, 6);
}

TEST_F(ExpandFormatTest, ResourceVariablesAreTextBelowVersion310) {
    platform::SetReportedVersionForTesting(0x0003);  // 3.0
    EXPECT_EQ(Expand("$Sys%|$GDI|$Usr|$Kb"), " $Sys%|$GDI|$Usr|900 ");
    platform::SetReportedVersionForTesting(0x0A03);
    EXPECT_EQ(Expand("$Sys%"), " 65% ");
}

TEST_F(ExpandFormatTest, MemoryFiguresAre64Bit) {
    platform::SetFreeMemoryForTesting(48ll * 1024 * 1024 * 1024);
    EXPECT_EQ(Expand("$MB $MK $MM"), " 51539607552 50331648 49152 ");
}

TEST_F(ExpandFormatTest, NamesAreUtf8AndWidthsCountCharacters) {
    std::strcpy(app.monthNames[3], "\xC3\x81prilis");     // Április
    std::strcpy(app.dayNames[1], "H\xC3\xA9tf\xC5\x91");  // Hétfő
    EXPECT_EQ(Expand("$M3 $D5 $D2 \xC3\xA9$h"),
              " \xC3\x81pr H\xC3\xA9tf\xC5\x91 H\xC3\xA9 \xC3\xA9"
              "9 ");
}

TEST_F(ExpandFormatTest, NameOfAFullSlotIsReadWithinItsSlot) {
    std::memset(app.monthNames[3], 'x', kNameSize);  // no NUL in the slot
    std::string text = Expand("$M");
    EXPECT_EQ(text, " " + std::string(kNameSize, 'x') + " ");
}

// Long results stop at 99 bytes and the NUL, on a character boundary, and a
// full text has no trailing space.
TEST_F(ExpandFormatTest, CutsLongResultsAtTheBufferEnd) {
    struct LongCase {
        const char* monthName;
        const char* format;
    };
    const LongCase cases[] = {
        {"September", "$M$M$M$M$M$M$M$M$M$M$M$M"},
        {"M\xC3\xA1rcius", "$M$M$M$M$M$M$M$M$M$M$M$M$M$M"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "$M$M$M$M$M$M$M$M$M$M$M$M$M$M$M"},
        {"x", "$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB$MB"},
        // Literal text of three-byte characters, cut inside the run.
        {"x",
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const LongCase& c : cases) {
        std::strcpy(app.monthNames[3], c.monthName);
        char out[kFormatSize + 8];
        std::memset(out, '#', sizeof out);
        ExpandFormat(c.format, out);
        size_t length = std::strlen(out);
        EXPECT_LE(length, 99u) << c.format;
        EXPECT_GE(length, 96u) << c.format;
        EXPECT_EQ(std::string(out + kFormatSize, 8), "########") << "wrote past the buffer";
        size_t last = length;
        while (last > 0 && (static_cast<unsigned char>(out[last - 1]) & 0xC0) == 0x80) --last;
        ASSERT_GT(last, 0u);
        EXPECT_EQ(Utf8CharacterBytes(out + last - 1, length - last + 1), length - last + 1)
            << "the text ends inside a character: " << c.format;
    }
}

TEST_F(ExpandFormatTest, TrailingSpaceOnlyWhenThereIsRoom) {
    std::string fits97(97, 'a');
    EXPECT_EQ(Expand(fits97.c_str()), " " + fits97 + " ");
    std::string fills98(98, 'a');
    EXPECT_EQ(Expand(fills98.c_str()), " " + fills98);
    std::string over(150, 'a');
    EXPECT_EQ(Expand(over.c_str()), " " + std::string(98, 'a'));
}

// A piece cut to nothing or to a part ends the text: a later piece that
// would fit in the bytes left is not added after it.
TEST_F(ExpandFormatTest, NothingFollowsACutPiece) {
    std::strcpy(app.monthNames[3], "\xC3\xA9t\xC3\xA9");  // été
    std::string format = std::string(97, 'a') + "$M!$h";
    EXPECT_EQ(Expand(format.c_str()), " " + std::string(97, 'a'));
    format = std::string(95, 'a') + "$M!$h";
    EXPECT_EQ(Expand(format.c_str()), " " + std::string(95, 'a') + "\xC3\xA9t");
}

TEST_F(ExpandFormatTest, DoesNotChangeTheFormat) {
    char format[] = "$M3 $DB:c $$ %s";
    std::string before = format;
    Expand(format);
    EXPECT_EQ(before, format);
}

// The expansion of a format it has seen before runs the memo of its scan:
// it must give the scan's bytes for every token family, width, case and
// cut. Each format is expanded twice (the first makes the memo, the second
// runs it) and held against a fresh scan, under machine figures that change
// what the tokens give and with names and a prefix that make the line cut.
class ExpandFormatMemoTest : public testing_support::ClockFixture {
protected:
    static std::string Scanned(const char* format) {
        char out[kFormatSize];
        ExpandFormatByScanningForTesting(format, out);
        return out;
    }

    static std::vector<std::string> Formats() {
        const char* tokens[] = {
            "$h",    "$n",    "$s",    "$d",    "$m",  "$MB",  "$mb", "$By",          "$MK",  "$Kb",   "$kB",  "$MM",
            "$DB:C", "$DK:c", "$DM:@", "$DB:Q", "$db", "$DB:", "$DB", "$DB:\xC3\xA9", "$Sys", "$sYS",  "$GDI", "$gdi",
            "$USR",  "$M",    "$D",    "$$",    "$a",  "$x",   "$",   "\xE2\x82",     "%d",   "$DK:d", "$Mb",  "$A",
            "$I",    "$i",    "$p",    "$P",    "$V",  "$v",   "$j",  "$J",           "$Z",   "$z",
        };
        const char* after[] = {"",    "0", "2",        "5",  "9",      "$h",       "$M3",
                               "$a4", "x", "\xC3\xA9", "$$", "$DB:Q7", "\xE2\x82$"};
        std::vector<std::string> formats;
        for (const ExpansionCase& c : kExpansions) formats.emplace_back(c.format);
        std::string longPrefix;
        for (int i = 0; i < 30; ++i) longPrefix += (i % 3 == 0) ? "\xC3\xA9" : "ab";
        for (const std::string& prefix : {std::string("["), longPrefix + "$D$M", std::string(93, 'y')})
            for (const char* token : tokens)
                for (const char* tail : after) formats.push_back(prefix + token + tail + "]" + token);
        return formats;
    }
};

TEST_F(ExpandFormatMemoTest, GivesTheScansBytesForEveryFormat) {
    struct Condition {
        const char* name;
        void (*apply)();
    };
    const Condition conditions[] = {
        {"as set up", [] {}},
        {"version 3.0: no resource tokens", [] { platform::SetReportedVersionForTesting(0x0003); }},
        {"no free-memory figure", [] { platform::SetFreeMemoryForTesting(-1); }},
        {"UTF-8 names",
         [] {
             std::strcpy(app.monthNames[3], "\xC3\x81prilis");
             std::strcpy(app.dayNames[1], "H\xC3\xA9tf\xC5\x91");
         }},
        {"names that fill their slots",
         [] {
             std::memset(app.monthNames[3], 'm', kNameSize);
             std::memset(app.dayNames[1], 'w', kNameSize - 1);
         }},
    };
    std::vector<std::string> formats = Formats();
    for (const Condition& condition : conditions) {
        condition.apply();
        for (const std::string& format : formats) {
            std::string scanned = Scanned(format.c_str());
            EXPECT_EQ(Expand(format.c_str()), scanned) << condition.name << ", format: " << format;
            EXPECT_EQ(Expand(format.c_str()), scanned) << condition.name << ", again, format: " << format;
        }
    }
}

// The dialogs write a new format into the buffer the clock expands: the
// memo is held against the text, not the address.
TEST_F(ExpandFormatMemoTest, SeesAFormatChangedInPlace) {
    char format[kFormatSize] = "$h2:$n2";
    EXPECT_EQ(Expand(format), " 09:05 ");
    std::strcpy(format, "$n2:$h2");  // the same length
    EXPECT_EQ(Expand(format), " 05:09 ");
    format[3] = '-';  // one byte in the middle
    EXPECT_EQ(Expand(format), " 05-09 ");
    std::strcpy(format, "$n2");  // shorter: the old text's tail is still behind the NUL
    EXPECT_EQ(Expand(format), " 05 ");
    std::strcpy(format, "$n2:$h2");
    EXPECT_EQ(Expand(format), " 05:09 ");
}

// Formats the memo cannot hold (longer than a format buffer, or with more
// pieces than it keeps) are scanned, every time.
TEST_F(ExpandFormatMemoTest, ExpandsFormatsTooLargeForTheMemo) {
    std::string longFormat;
    for (int i = 0; i < 34; ++i) longFormat += "$s9";  // 102 bytes
    std::string manyPieces;
    for (int i = 0; i < 45; ++i) manyPieces += "$s";  // 90 bytes, 45 tokens
    std::string nines;
    for (int i = 0; i < 11; ++i) nines += "000000007";
    EXPECT_EQ(Expand(longFormat.c_str()), " " + nines.substr(0, 98));
    EXPECT_EQ(Expand(manyPieces.c_str()), " " + std::string(45, '7') + " ");
    for (const std::string& format : {longFormat, manyPieces})
        for (int second = 0; second < 3; ++second) {
            platform::AdvanceVirtualTime(1000);
            EXPECT_EQ(Expand(format.c_str()), Scanned(format.c_str())) << format;
        }
}

bool diskCPresent = true;

BOOL SwitchableDiskC(uint16_t drive, DiskFreeSpace* space) {
    if (drive != 3 || !diskCPresent) return FALSE;
    *space = {8, 3000, 512, 100000};
    return TRUE;
}

// A figure that has a value at one second and none at the next: what
// follows its token is taken by the other rules, as a scan takes it.
TEST_F(ExpandFormatMemoTest, FollowsAFigureThatComesAndGoes) {
    platform::SetDiskQueryForTesting(SwitchableDiskC);
    const char* format = "$DB:C5$h|$M3|$Kb2$a4";
    for (int round = 0; round < 2; ++round) {
        diskCPresent = true;
        platform::SetFreeMemoryForTesting(900 * 1024);
        EXPECT_EQ(Expand(format), " 122880009|Apr|9001996 ");
        diskCPresent = false;
        EXPECT_EQ(Expand(format), " 59|Apr|9001996 ");
        platform::SetFreeMemoryForTesting(-1);
        EXPECT_EQ(Expand(format), " 59|Apr|21996 ");
    }
    diskCPresent = true;
}

int memoryReads = 0;
int diskReads = 0;

// Each read of the free memory gives a kilobyte more than the one before.
int64_t CountedMemory() { return (900 + memoryReads++) * 1024; }

BOOL CountedDisks(uint16_t drive, DiskFreeSpace* space) {
    ++diskReads;
    return testing_support::FakeDisks(drive, space);
}

// A line is one moment: each source is read once an expansion however many
// tokens show it, and not at all for a token past the line's last byte.
TEST_F(ExpandFormatMemoTest, ReadsEachSourceOnceAnExpansion) {
    platform::SetFreeMemoryForTesting(platform::kRealFigure);
    platform::SetFreeMemoryQueryForTesting(CountedMemory);
    platform::SetDiskQueryForTesting(CountedDisks);
    struct ReadCase {
        std::string format;
        int memory;
        int disks;
    };
    const ReadCase cases[] = {
        {"$Kb Kb $MM MB $MB $By $kb", 1, 0},
        {"$DK:C $DM:c $DB:C $DB:@ $DB:@5", 0, 2},
        {"$DB:Q $DB:Q|$DB:[", 0, 1},  // a missing drive is asked once; no drive, never
        {std::string(98, 'a') + "$Kb $DB:C", 0, 0},
        {std::string(97, 'a') + "$DB:C $Kb", 0, 1},  // cut to its first digit
    };
    for (const ReadCase& c : cases) {
        // The memo's run, the same run again, and the scan: each reads anew.
        for (int expansion = 0; expansion < 3; ++expansion) {
            memoryReads = 0;
            diskReads = 0;
            if (expansion < 2) Expand(c.format.c_str());
            else Scanned(c.format.c_str());
            EXPECT_EQ(memoryReads, c.memory) << c.format;
            EXPECT_EQ(diskReads, c.disks) << c.format;
        }
    }
    memoryReads = 0;
    EXPECT_EQ(Expand("$Kb|$MB|$Kb"), " 900|921600|900 ");
    EXPECT_EQ(Expand("$Kb|$MB|$Kb"), " 901|922624|901 ");
}

// Between expansions of the same format the names, the version and the
// time may change; the memo keeps none of them.
TEST_F(ExpandFormatMemoTest, ReadsNamesVersionAndTimeAtEachExpansion) {
    const char* format = "$M3 $D|$Sys%|$h:$n:$s";
    EXPECT_EQ(Expand(format), " Apr Monday|65%|9:5:7 ");
    std::strcpy(app.monthNames[3], "Nisan");
    std::strcpy(app.dayNames[1], "Lundi");
    EXPECT_EQ(Expand(format), " Nis Lundi|65%|9:5:7 ");
    platform::SetReportedVersionForTesting(0x0003);
    EXPECT_EQ(Expand(format), " Nis Lundi|$Sys%|9:5:7 ");
    platform::SetReportedVersionForTesting(0);
    platform::AdvanceVirtualTime((3 * 3600 + 55 * 60 + 1) * 1000);
    EXPECT_EQ(Expand(format), " Nis Lundi|65%|13:0:8 ");
}

}  // namespace

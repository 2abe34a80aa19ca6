// The table of variables: the picker's rows made from it, every token it
// lists really expanding, and the variables of the 12-hour clock, the week,
// the day of the year and the time zone across the days where they turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "format/variables.h"
#include "tests/support/clock_fixture.h"

namespace {

class VariablesTest : public testing_support::ClockFixture {};

// A row the picker inserts, or a second form typed by hand, that came out
// as it is written would be a variable that does not work.
TEST_F(VariablesTest, EveryTokenOfTheTableExpandsToSomethingElse) {
    for (const Variable& variable : kVariables) {
        for (const char* token : {variable.token, variable.shown}) {
            if (token == nullptr) continue;
            EXPECT_NE(Expand(token), " " + std::string(token) + " ") << token;
        }
    }
}

TEST_F(VariablesTest, PickerRowsAreTheShownTokensPaddedTabbedAndDescribed) {
    EXPECT_STREQ(VariableCatalog[0], "$M      \tMonth name");
    EXPECT_STREQ(VariableCatalog[11], "$DB:drv \tDisk drv (C,..) Bytes Free");
    EXPECT_STREQ(VariableCatalog[16], "$Usr    \tUser Resourses %");
    int row = 0;
    for (const Variable& variable : kVariables) {
        if (variable.shown == nullptr) continue;
        std::string expected = variable.shown;
        expected.resize(8, ' ');
        EXPECT_EQ(VariableCatalog[row++], expected + "\t" + variable.description);
    }
    EXPECT_EQ(row, kVariableCount);
}

// Windows' C library reads no POSIX zone rule with its dates in TZ, and its
// strftime has no %V: the zone's cases run on the other builds.
#ifndef _WIN32

// A zone with daylight saving time, written as a rule so that no zone file
// is needed: Central European time, +0100, summer +0200 from the last Sunday
// of March at 02:00 to the last Sunday of October at 03:00.
class ZoneTest : public VariablesTest {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        hadZone = zone != nullptr;
        if (hadZone) savedZone = zone;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        VariablesTest::SetUp();
    }
    void TearDown() override {
        VariablesTest::TearDown();
        if (hadZone) setenv("TZ", savedZone.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    bool hadZone = false;
    std::string savedZone;
};

constexpr const char* kTurningFormat = "$h2:$n2 $I:$n2 $I2 $p $p1 | $V $V2 $j $j3 | $Z $z $Z3";

struct TurningCase {
    int64_t utcSecond;
    const char* expected;
};

// The seconds are UTC; the texts are the local time of the zone above.
constexpr TurningCase kTurningCases[] = {
    // Midnight: 12 AM, and a year of 53 weeks ending (2020) into its week 53.
    {1609455599, "23:59 11:59 11 PM P | 53 53 366 366 | CET +0100 CET"},  // Thu 31 Dec 2020
    {1609455600, "00:00 12:00 12 AM A | 53 53 1 001 | CET +0100 CET"},    // Fri 1 Jan 2021
    {1609628400, "00:00 12:00 12 AM A | 53 53 3 003 | CET +0100 CET"},    // Sun 3 Jan 2021
    {1609714800, "00:00 12:00 12 AM A | 1 01 4 004 | CET +0100 CET"},     // Mon 4 Jan 2021
    // Noon.
    {1623751140, "11:59 11:59 11 AM A | 24 24 166 166 | CEST +0200 CES"},  // Tue 15 Jun 2021
    {1623751200, "12:00 12:00 12 PM P | 24 24 166 166 | CEST +0200 CES"},
    {1623754800, "13:00 1:00 01 PM P | 24 24 166 166 | CEST +0200 CES"},
    // The last days of 2024 are week 1 of 2025; 2026 begins on a Thursday.
    {1735426800, "00:00 12:00 12 AM A | 52 52 364 364 | CET +0100 CET"},  // Sun 29 Dec 2024
    {1735513200, "00:00 12:00 12 AM A | 1 01 365 365 | CET +0100 CET"},   // Mon 30 Dec 2024
    {1767222000, "00:00 12:00 12 AM A | 1 01 1 001 | CET +0100 CET"},     // Thu 1 Jan 2026
    // Summer time begins: 01:59:59 CET, then 03:00:00 CEST.
    {1616893199, "01:59 1:59 01 AM A | 12 12 87 087 | CET +0100 CET"},
    {1616893200, "03:00 3:00 03 AM A | 12 12 87 087 | CEST +0200 CES"},
    // It ends: 02:30 comes twice, in summer time and then in winter time.
    {1635640200, "02:30 2:30 02 AM A | 43 43 304 304 | CEST +0200 CES"},
    {1635643800, "02:30 2:30 02 AM A | 43 43 304 304 | CET +0100 CET"},
};

TEST_F(ZoneTest, VariablesTurnAtMidnightNoonNewYearAndTheChangeOfTime) {
    for (const TurningCase& c : kTurningCases) {
        platform::UseVirtualTime(c.utcSecond * 1000);
        EXPECT_EQ(Expand(kTurningFormat), " " + std::string(c.expected) + " ") << "at " << c.utcSecond;
    }
}

// West of UTC the offset is negative, with its minutes where the zone has
// them.
TEST_F(ZoneTest, OffsetsWestOfUtcAndOfHalfHours) {
    setenv("TZ", "NST3:30", 1);
    platform::UseVirtualTime(1609455600000);
    EXPECT_EQ(Expand("$Z $z"), " NST -0330 ");
    setenv("TZ", "IST-5:30", 1);
    platform::UseVirtualTime(1609542000000);  // a day on: the zone is looked at again
    EXPECT_EQ(Expand("$Z $z"), " IST +0530 ");
}

// Every day of many years, at two hours of the day, against the C
// library's own conversions of the same fields (%V, %j, %I, %p).
TEST_F(ZoneTest, WeekDayOfYearAndTwelveHourClockAgreeWithTheCLibrary) {
    for (int64_t day = 0; day < 366 * 60; ++day) {
        int64_t second = 946684800 + day * 86400 + (day % 2 == 0 ? 3 * 3600 : 15 * 3600);  // from 2000
        platform::UseVirtualTime(second * 1000);
        std::time_t time = static_cast<std::time_t>(second);
        std::tm local{};
        localtime_r(&time, &local);
        char expected[32];
        std::strftime(expected, sizeof expected, " %V %j %I %p ", &local);
        ASSERT_EQ(Expand("$V2 $j3 $I2 $p"), expected) << "at " << second;
    }
}

#endif  // _WIN32

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system/machine.h"

namespace {

void SetZoneVariable(const char* value) {
#ifdef _WIN32
    _putenv_s("TZ", value != nullptr ? value : "");
#else
    if (value != nullptr) setenv("TZ", value, 1);
    else unsetenv("TZ");
#endif
}

int HourAt(int64_t second) {
    std::tm local{};
    platform::machine::LocalTime(second, local);
    return local.tm_hour;
}

// A change of zone is seen within the check's seconds, and not before; a
// step back looks again at once.
TEST(LocalTime, FollowsAChangeOfZone) {
    const char* saved = std::getenv("TZ");
    std::string before = saved != nullptr ? saved : "";
    constexpr int64_t kAt = 1'000'000'000;  // 2001-09-09 01:46:40 UTC
    SetZoneVariable("UTC0");
    EXPECT_EQ(HourAt(kAt), 1);
    SetZoneVariable("XXX-5");
    EXPECT_EQ(HourAt(kAt + 1), 1) << "the zone is looked at again only every few seconds";
    EXPECT_EQ(HourAt(kAt + 10), 6);
    SetZoneVariable("UTC0");
    EXPECT_EQ(HourAt(kAt - 1000), 1);
    SetZoneVariable(saved != nullptr ? before.c_str() : nullptr);
    HourAt(kAt - 2000);
}

#ifndef _WIN32
// Second after second (and a few seconds apart), the fields are those of a
// conversion of each second alone: across minutes and hours, a change to
// and from summer time, one that falls within a minute, and a zone whose
// offset has seconds of its own.
TEST(LocalTime, SecondAfterSecondMatchesAConversionOfEach) {
    const char* saved = std::getenv("TZ");
    std::string before = saved != nullptr ? saved : "";
    struct Case {
        const char* zone;
        int64_t from;  // some minutes are walked from here
        int step;
    } cases[] = {
        {"UTC0", 1'000'000'000 - 130, 1},                            // 01:44:30 UTC
        {"UTC0", 1'000'000'000 - 130, 7},                            // seconds left out
        {"EST5EDT,M3.2.0,M11.1.0", 1'173'596'400 - 130, 1},          // 2007-03-11 02:00 EST: summer time
        {"EST5EDT,M3.2.0,M11.1.0", 1'194'156'000 - 130, 1},          // 2007-11-04 02:00 EDT: and back
        {"EST5EDT,M3.2.0/2:00:30,M11.1.0", 1'173'596'400 - 130, 1},  // half a minute past the hour
        {"XXX-0:44:30", 1'000'000'000 - 130, 1},                     // seconds in the offset
    };
    for (const Case& test : cases) {
        SetZoneVariable(test.zone);
        std::tm local{};
        platform::machine::LocalTime(test.from - 1000, local);  // a step back looks at the zone again
        for (int64_t second = test.from; second < test.from + 300; second += test.step) {
            platform::machine::LocalTime(second, local);
            std::time_t at = static_cast<std::time_t>(second);
            std::tm expected{};
            ASSERT_NE(localtime_r(&at, &expected), nullptr);
            std::string where = std::string(test.zone) + " at " + std::to_string(second);
            ASSERT_EQ(local.tm_sec, expected.tm_sec) << where;
            ASSERT_EQ(local.tm_min, expected.tm_min) << where;
            ASSERT_EQ(local.tm_hour, expected.tm_hour) << where;
            ASSERT_EQ(local.tm_mday, expected.tm_mday) << where;
            ASSERT_EQ(local.tm_isdst, expected.tm_isdst) << where;
            ASSERT_EQ(local.tm_gmtoff, expected.tm_gmtoff) << where;
        }
    }
    SetZoneVariable(saved != nullptr ? before.c_str() : nullptr);
    std::tm local{};
    platform::machine::LocalTime(1'000'000'000 - 2000, local);
}
#endif

}  // namespace

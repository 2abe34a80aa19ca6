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

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system/machine.h"

namespace {

std::string Meminfo(const std::string& total, const std::string& available) {
    return "MemTotal:       " + total + " kB\nMemFree:          123456 kB\nMemAvailable:   " + available +
           " kB\nBuffers:           98765 kB\n";
}

int64_t Read(const std::string& text, size_t& lineAt) {
    return platform::machine::MemAvailableBytes(text.c_str(), text.size(), lineAt);
}

// The line is found where it was last time, and found again when the
// figures before it move it; a text without it gives no figure and keeps
// the place.
TEST(MemAvailable, FollowsTheLineWhereverItIs) {
    size_t lineAt = 0;
    std::string text = Meminfo("16318852", "9000000");
    EXPECT_EQ(Read(text, lineAt), 9000000ll * 1024);
    EXPECT_EQ(lineAt, text.find("MemAvailable:"));
    EXPECT_EQ(Read(Meminfo("16318852", "8999999"), lineAt), 8999999ll * 1024);
    std::string wider = Meminfo("116318852", "12");
    EXPECT_EQ(Read(wider, lineAt), 12 * 1024);
    EXPECT_EQ(lineAt, wider.find("MemAvailable:"));
    size_t kept = lineAt;
    EXPECT_EQ(Read("MemTotal: 5 kB\nMemFree: 3 kB\n", lineAt), -1);
    EXPECT_EQ(lineAt, kept);
    EXPECT_EQ(Read(Meminfo("16318852", "7"), lineAt), 7 * 1024);
}

// At the old place, the key must begin a line: a text whose bytes there
// only end in it is searched as a whole.
TEST(MemAvailable, TheOldPlaceCountsOnlyAtALineStart) {
    std::string text = "MemAvailable: 5 kB\n";
    size_t lineAt = 1;  // "emAvailable..." is not the key
    EXPECT_EQ(Read(text, lineAt), 5 * 1024);
    EXPECT_EQ(lineAt, 0u);
    std::string shifted = "XMemAvailable: 6 kB\nMemAvailable: 7 kB\n";
    lineAt = 1;                                  // the key at 1, but inside the first line: not taken without a search
    EXPECT_EQ(Read(shifted, lineAt), 6 * 1024);  // the first in the text, as a search finds it
    EXPECT_EQ(lineAt, 1u);
    EXPECT_EQ(Read("MemAvailable:  kB\n", lineAt), -1);
}

}  // namespace

// A change of zone is seen within the check's seconds, and not before: the
// same second asked again keeps the zone it was converted in.
TEST(LocalTime, FollowsAChangeOfZone) {
    const char* saved = std::getenv("TZ");
    std::string before = saved != nullptr ? saved : "";
    setenv("TZ", "UTC0", 1);
    std::tm local{};
    platform::machine::LocalTime(1'000'000'000, local);  // 2001-09-09 01:46:40 UTC
    EXPECT_EQ(local.tm_hour, 1);
    setenv("TZ", "XXX-5", 1);
    platform::machine::LocalTime(1'000'000'001, local);
    EXPECT_EQ(local.tm_hour, 1) << "the zone is looked at again only every few seconds";
    platform::machine::LocalTime(1'000'000'010, local);
    EXPECT_EQ(local.tm_hour, 6);
    setenv("TZ", "UTC0", 1);
    platform::machine::LocalTime(999'999'000, local);  // a step back looks again at once
    EXPECT_EQ(local.tm_hour, 1);
    if (saved != nullptr) setenv("TZ", before.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

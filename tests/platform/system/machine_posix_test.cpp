#include <gtest/gtest.h>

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

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/program_names.h"
#include "platform/system.h"
#include "platform/system/machine.h"
#include "tests/support/temp_folder.h"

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

namespace {

// A drive letter stands for the folder the program's own variable names:
// untold, no variable is read; told, PREFIX DRIVE_X maps X, and an empty
// value maps nothing.
TEST(DriveLetters, AreMappedByTheVariableOfTheProgramsPrefix) {
    testing_support::TempFolder folder;
    setenv("SOMECLOCK_DRIVE_Q", folder.path().c_str(), 1);
    DiskFreeSpace space{};
    EXPECT_FALSE(GetDiskFreeSpace(17, &space));
    platform::SetProgramNames({.folder = "someclock", .variablePrefix = "SOMECLOCK_"});
    EXPECT_TRUE(GetDiskFreeSpace(17, &space));
    EXPECT_GT(space.totalClusters, 0u);
    setenv("SOMECLOCK_DRIVE_Q", "", 1);
    EXPECT_FALSE(GetDiskFreeSpace(17, &space));
    char name[16];
    EXPECT_TRUE(platform::ProgramVariableName("SCALE", name, sizeof name));
    EXPECT_STREQ(name, "SOMECLOCK_SCALE");
    EXPECT_FALSE(platform::ProgramVariableName("A_LONG_SUFFIX", name, sizeof name));
    platform::SetProgramNames({});
    unsetenv("SOMECLOCK_DRIVE_Q");
}

}  // namespace

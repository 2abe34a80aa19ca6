// The Windows disk layer of the profile service: the lock that lives only
// while it is held, the replace that keeps the file whole, the temporary
// files of dead processes, read-only files, and the settings folder in the
// user's application data.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/profile.h"
#include "platform/profile/profile_disk.h"
#include "platform/profile/profile_testing.h"
#include "platform/program_names.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FileIdentity;
using platform::FolderLock;

namespace fs = std::filesystem;

// Looks at the names directly inside the folder, not in its subfolders. The iterator throws if the
// folder cannot be opened, so a wrong path fails the test instead of reading as "no such entry".
bool AnyEntryEndsWith(const std::string& folder, const std::string& ending) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(ending)) return true;
    return false;
}

TEST(ProfileDiskWin32, TheLockIsExclusiveAndLeavesNoFileBehind) {
    testing_support::TempFolder folder;
    {
        FolderLock first(folder.path());
        ASSERT_EQ(first.Taken(), FolderLock::State::Held);
        FolderLock second(folder.path());
        EXPECT_EQ(second.Taken(), FolderLock::State::Busy);
    }
    // Both locks went out of scope at the brace above, so what is checked here is the folder after
    // release.
    EXPECT_TRUE(fs::is_empty(folder.path()));
    // Taking it once more shows that neither the released lock nor the refused second attempt
    // keeps the folder busy.
    FolderLock again(folder.path());
    EXPECT_EQ(again.Taken(), FolderLock::State::Held);
}

TEST(ProfileDiskWin32, ALockInAMissingFolderIsUnavailableNotBusy) {
    testing_support::TempFolder folder;
    FolderLock lock(folder.File("absent"));
    EXPECT_EQ(lock.Taken(), FolderLock::State::Unavailable);
}

TEST(ProfileDiskWin32, ReplaceWritesTheWholeFileAndGivesItsIdentity) {
    testing_support::TempFolder folder;
    folder.Write("a.ini", "[old]\r\n");
    std::string target = folder.File("a.ini");
    FileIdentity before = platform::StatFile(target);
    ASSERT_TRUE(before.exists);

    FileIdentity written;
    ASSERT_TRUE(platform::ReplaceFile(target, "[new]\nkey=value\n", written));
    EXPECT_EQ(folder.Read("a.ini"), "[new]\nkey=value\n");
    EXPECT_EQ(written, platform::StatFile(target));
    EXPECT_NE(written, before);
    // Counts the bytes as given: 5 for "[new]", 9 for "key=value" and one for each of the two line
    // feeds. Had the replace turned them into CR LF, the size would be 18.
    EXPECT_EQ(written.size, 16);
    EXPECT_FALSE(AnyEntryEndsWith(folder.path(), ".tmp"));

    std::string bytes;
    FileIdentity read;
    ASSERT_TRUE(platform::ReadWholeFile(target, bytes, read));
    EXPECT_EQ(bytes, "[new]\nkey=value\n");
    EXPECT_EQ(read, written);
}

TEST(ProfileDiskWin32, ReplaceRemovesOnlyTheTemporariesOfProcessesThatAreGone) {
    testing_support::TempFolder folder;
    // No process has this id (ids are multiples of four, and far smaller).
    folder.Write(".a.ini.999999996.1.tmp", "half");
    // This process is running, so its id stands for a writer still at work, whose temporary must
    // survive.
    std::string mine = ".a.ini." + std::to_string(_getpid()) + ".77.tmp";
    folder.Write(mine, "under way");
    // Same dead id but a different target: the clean-up must match the name of the file being
    // replaced as well as the process.
    folder.Write(".b.ini.999999996.1.tmp", "another file's");

    FileIdentity written;
    ASSERT_TRUE(platform::ReplaceFile(folder.File("a.ini"), "x=1\n", written));
    EXPECT_FALSE(fs::exists(folder.File(".a.ini.999999996.1.tmp")));
    EXPECT_TRUE(fs::exists(folder.File(mine)));
    EXPECT_TRUE(fs::exists(folder.File(".b.ini.999999996.1.tmp")));
}

TEST(ProfileDiskWin32, FailuresLeaveTheOldFileAndNoTemporary) {
    testing_support::TempFolder folder;
    folder.Write("a.ini", "old\n");
    std::string target = folder.File("a.ini");
    FileIdentity written;

    // The fault has to be cleared before the next replace, or its ENOSPC could hide the EACCES
    // expected there.
    platform::SetProfileWriteFault(2, ENOSPC);
    platform::DiskResult full = platform::ReplaceFile(target, "new contents\n", written);
    platform::ClearProfileWriteFault();
    EXPECT_EQ(full.error, ENOSPC);

    fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);  // read-only
    platform::DiskResult readOnly = platform::ReplaceFile(target, "new contents\n", written);
    EXPECT_EQ(readOnly.error, EACCES);
    // Windows refuses a plain delete of a read-only file, so the attribute comes off again before
    // the folder is cleared away.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);

    // Checked once after both failures, so neither may have touched the contents.
    EXPECT_EQ(folder.Read("a.ini"), "old\n");
    EXPECT_FALSE(AnyEntryEndsWith(folder.path(), ".tmp"));
}

TEST(ProfileDiskWin32, ReadingTellsAnAbsentFileFromAFolder) {
    testing_support::TempFolder folder;
    // Starts out filled, so that finding it empty below proves the read clears the buffer.
    std::string bytes = "stale";
    FileIdentity identity;
    // An absent file counts as a successful read of nothing; only identity.exists tells it from an
    // empty file. A folder, below, is an error.
    EXPECT_TRUE(platform::ReadWholeFile(folder.File("absent.ini"), bytes, identity));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(identity.exists);
    EXPECT_EQ(platform::ReadWholeFile(folder.path(), bytes, identity).error, EISDIR);
}

TEST(ProfileDiskWin32, FoldersAreMadeWithTheirParentsOnEitherSeparator) {
    testing_support::TempFolder folder;
    // None of the three levels exists yet, and the path mixes both separators.
    std::string nested = folder.path() + "\\one/two\\three";
    ASSERT_TRUE(platform::CreateFolders(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(platform::CreateFolders(nested));  // already there
    folder.Write("file", "");
    // The name is taken by a plain file, so unlike the repeated call above this one must fail.
    EXPECT_EQ(platform::CreateFolders(folder.File("file")).error, ENOTDIR);
}

TEST(ProfileDiskWin32, FolderOfKeepsDriveRoots) {
    struct Case {
        const char* path;
        const char* folder;
    };
    // The cut falls at the last separator of either kind, which is dropped unless it belongs to a
    // root: "C:" alone would mean the current folder of that drive, not its top. A bare name gives
    // ".".
    const Case cases[] = {
        {"C:\\Users\\me\\devezar.ini", "C:\\Users\\me"},
        {"C:\\Users\\me\\devezar/devezar.ini", "C:\\Users\\me\\devezar"},
        {"C:\\devezar.ini", "C:\\"},
        {"/devezar.ini", "/"},
        {"devezar.ini", "."},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FolderOf(c.path), c.folder) << c.path;
}

// The settings live in %APPDATA%\NAME, NAME the folder name the program
// told, made on the first save, and a new file is written with CR LF, as
// Windows' own text files are.
TEST(ProfileDiskWin32, BareNamesLiveInTheApplicationDataFolder) {
    testing_support::TempFolder folder;
    const char* old = std::getenv("APPDATA");
    // Copied at once, because the changes to the environment below may invalidate the pointer. An
    // unset variable is saved as "".
    std::string saved = old != nullptr ? old : "";
    _putenv_s("APPDATA", folder.path().c_str());
    platform::DiscardProfiles();
    platform::SetProfileFolder(nullptr);
    // APPDATA is set but no program name is, and that gives no folder at all.
    EXPECT_EQ(platform::DefaultProfileFolder(), "");
    platform::SetProgramNames({.folder = "someclock", .variablePrefix = "SOMECLOCK_"});
    EXPECT_EQ(platform::DefaultProfileFolder(), folder.path() + "\\someclock");

    ASSERT_TRUE(WritePrivateProfileString("KEZ-Time", "Position", "10 20", "devezar.ini"));
    // Written out before the read below, so the check does not depend on when the save reaches the
    // disk.
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("someclock/devezar.ini"), "[KEZ-Time]\r\nPosition=10 20\r\n");

    // An empty value makes _putenv_s remove the variable, so this is the case of a known name
    // without APPDATA. For the same reason, restoring a saved "" below leaves it unset again.
    _putenv_s("APPDATA", "");
    EXPECT_EQ(platform::DefaultProfileFolder(), "");
    _putenv_s("APPDATA", saved.c_str());
    // Names and profiles are shared by the whole process, so they are reset for the tests that
    // follow.
    platform::SetProgramNames({});
    platform::DiscardProfiles();
}

}  // namespace

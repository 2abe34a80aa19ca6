// The profile cache against the disk: when changes land, what a failed write
// leaves, how two processes share a file, and where the folder is.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/profile/profile_store.h"
#include "platform/profile/profile_testing.h"
#include "platform/program_names.h"
#include "platform/system.h"
#include "tests/platform/profile/profile_fixture.h"
#include "tests/support/held_lock.h"

namespace {

namespace fs = std::filesystem;

// Collects what is written to standard error while it lives.
class StderrCapture {
public:
    // Redirects descriptor 2 itself, so text written past stdio's stderr is caught too. The flush
    // comes first, so text buffered earlier still goes to the old target, and the duplicate in
    // saved_ is what Stop uses to put that target back.
    StderrCapture() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = std::tmpfile();
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() { Stop(); }

    // Ends the capture and returns the text. file_ doubles as the mark that capture is still on: a
    // second call, such as the destructor's after a test has called Stop, skips the restore and
    // returns the text read before.
    std::string Stop() {
        if (file_ == nullptr) return text_;
        // Flush while descriptor 2 still points at the temporary file, or buffered text would land
        // on the restored stream.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        // Both descriptors share one file offset, which the captured writes have moved to the end,
        // so reading has to start over from the beginning.
        std::rewind(file_);
        for (int character; (character = std::fgetc(file_)) != EOF;) text_ += static_cast<char>(character);
        std::fclose(file_);
        file_ = nullptr;
        return text_;
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
};

// Directory order is unspecified, so the names are sorted to compare with a fixed list. Names with
// a leading dot are included, which is how a leftover temporary file shows up in the tests.
std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The callers capture several syncs in one output, so exactly one line break proves both that the
// failure was reported and that repeating it added no further message.
void ExpectOneMessageNaming(const std::string& output, const std::string& path, const std::string& reason) {
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find(path), std::string::npos) << output;
    EXPECT_NE(output.find(reason), std::string::npos) << output;
}

// A listening socket of the file system at `path`, left open: the test's
// end removes the file, and the process's end the socket.
void BindSocket(const std::string& path) {
    int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFile, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(socketFile, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

// Also reaps the child. A child ended by a signal gives -1, which no exit status can equal, so a
// crash is not taken for a clean exit with 0.
int WaitForChild(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets a test step over intervals with AdvanceVirtualTime instead of sleeping. The destructor
// brings real time back even when a failed ASSERT leaves the test early, so later tests do not
// inherit the virtual clock.
class VirtualTime {
public:
    VirtualTime() { platform::SetVirtualLocalTime(1996, 4, 22, 9, 0, 0); }
    ~VirtualTime() { platform::UseRealTime(); }
};

class ProfileSyncTest : public ProfileFixture {};

// The first write must stay in memory until the sync, so the file may not exist before it. The
// second round starts from a file that is there and has to keep its line. The folder listing at
// the end would reveal a temporary file left by either save.
TEST_F(ProfileSyncTest, ChangesReachTheDiskAtSyncLeavingNoTemporaryFiles) {
    WritePrivateProfileString("KEZ-Time", "Beep", "1", "test.ini");
    EXPECT_FALSE(fs::exists(folder.File("test.ini")));
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), "[KEZ-Time]\nBeep=1\n");
    WritePrivateProfileString("KEZ-Time", "Top", "0", "test.ini");
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), "[KEZ-Time]\nBeep=1\nTop=0\n");
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"test.ini"}));
}

TEST_F(ProfileSyncTest, ExitWritesWhatIsPending) {
    // Flush before the fork: the child ends through std::exit, which flushes stdio, and would
    // print the parent's buffered output a second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        WritePrivateProfileString("A", "k", "at exit", "test.ini");
        // std::exit and not _exit: the save under test hangs on the work done at normal process
        // exit, which _exit skips. Nothing here calls a sync.
        std::exit(0);
    }
    ASSERT_EQ(WaitForChild(child), 0);
    EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=at exit\n");
}

// Another process's change is seen at the first sync once the last look at
// the file is a few seconds old; reads in between come from the cache.
TEST_F(ProfileSyncTest, AnotherProcesssChangeIsSeenAtASyncOnceTheLastLookIsOld) {
    VirtualTime time;
    folder.Write("test.ini", "[A]\nk=old\n");
    EXPECT_EQ(Read("A", "k"), "old");
    folder.Write("test.ini", "[A]\nk=newer\n");
    // No virtual time has passed since the read looked at the file, so this sync keeps the cached
    // value.
    platform::SyncProfiles();
    EXPECT_EQ(Read("A", "k"), "old");
    platform::AdvanceVirtualTime(platform::kRefreshCheckMilliseconds);
    // Age alone does not refresh: the read still answers from the cache, and only the sync after
    // it picks up the change.
    EXPECT_EQ(Read("A", "k"), "old");
    platform::SyncProfiles();
    EXPECT_EQ(Read("A", "k"), "newer");
    fs::remove(folder.File("test.ini"));
    // The look taken by the previous sync starts the interval again. One millisecond short of it
    // the deleted file still reads "newer"; the one millisecond added below completes the
    // interval, and the next sync notices the deletion.
    platform::AdvanceVirtualTime(platform::kRefreshCheckMilliseconds - 1);
    platform::SyncProfiles();
    EXPECT_EQ(Read("A", "k"), "newer");
    platform::AdvanceVirtualTime(1);
    platform::SyncProfiles();
    // A deleted file counts as an empty one, so the caller's default comes back.
    EXPECT_EQ(Read("A", "k", "none"), "none");
}

TEST_F(ProfileSyncTest, PendingChangesAreReplayedOntoWhatAnotherProcessWrote) {
    folder.Write("test.ini", "; theirs\n[A]\nk=1\ngone=x\n");
    // This read fills the cache with the first version. The edits below are therefore made against
    // text that is already out of date on the disk, and saving that text as it is would lose
    // theirs=3 and section B.
    EXPECT_EQ(Read("A", "k"), "1");
    folder.Write("test.ini", "; theirs\n[A]\nk=1\ngone=x\ntheirs=3\n\n[B]\nb=4\n");
    WritePrivateProfileString("A", "mine", "1", "test.ini");
    WritePrivateProfileString("A", "also", "x", "test.ini");
    // Setting the same key again keeps its place: mine=2 stands before also=x in the result.
    WritePrivateProfileString("A", "mine", "2", "test.ini");
    WritePrivateProfileString("A", "gone", nullptr, "test.ini");
    WritePrivateProfileString("C", "c", "5", "test.ini");
    // A null key removes the whole section. Replay must keep the order of the calls: C gets c, is
    // removed, then gets d, which leaves just d=6. Running the removal last would lose d, and
    // skipping it would leave c=5.
    WritePrivateProfileString("C", nullptr, nullptr, "test.ini");
    WritePrivateProfileString("C", "d", "6", "test.ini");
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), "; theirs\n[A]\nk=1\ntheirs=3\nmine=2\nalso=x\n\n[B]\nb=4\n\n[C]\nd=6\n");
    // The merged text must replace the cache as well, so the other process's key is visible
    // without waiting for a later refresh.
    EXPECT_EQ(Read("A", "theirs"), "3");
}

// Each child makes 40 saves of its own keys to one file, 80 keys in total. A save that wrote back
// its own copy without merging in what the other had just written would drop one of them, which
// the parent's check by name would show.
TEST_F(ProfileSyncTest, TwoProcessesWritingDifferentKeysKeepBoth) {
    constexpr int kRounds = 40;
    pid_t children[2];
    std::fflush(nullptr);
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = fork();
        if (children[writer] == 0) {
            for (int round = 0; round < kRounds; ++round) {
                std::string key = "w" + std::to_string(writer) + "_" + std::to_string(round);
                WritePrivateProfileString("Shared", key.c_str(), "set", "test.ini");
                platform::SyncProfiles();
            }
            // A save that found the other's lock is still pending, as it
            // would be at a clock's exit.
            platform::FlushProfiles();
            // _exit keeps the child from running the test program's exit work. It also skips the
            // save at exit, which is why the flush before it is needed.
            _exit(0);
        }
    }
    for (pid_t child : children) ASSERT_EQ(WaitForChild(child), 0);
    for (int writer = 0; writer < 2; ++writer) {
        for (int round = 0; round < kRounds; ++round) {
            std::string key = "w" + std::to_string(writer) + "_" + std::to_string(round);
            // The parent has not touched test.ini before this, so its first read loads what the
            // children left on the disk.
            EXPECT_EQ(Read("Shared", key.c_str()), "set") << key;
        }
    }
}

TEST_F(ProfileSyncTest, FailedWriteLeavesTheOldFileWholeAndIsRetried) {
    const std::string old = "[KEZ-Time]\nPosition=10 20\nBeep=1\n";
    folder.Write("test.ini", old);
    WritePrivateProfileString("KEZ-Time", "Position", "300 400", "test.ini");
    WritePrivateProfileString("Months", "1", "January", "test.ini");
    // From here the saves fail with ENOSPC until the fault is cleared; its system text is the end
    // of the message expected below.
    platform::SetProfileWriteFault(12, ENOSPC);
    StderrCapture capture;
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), old);
    // The old file is whole, but reads must see the new value: a failed save gives up neither the
    // cached text nor the pending change.
    EXPECT_EQ(Read("KEZ-Time", "Position"), "300 400");
    // Two more failing attempts, so that a message printed for each try would be counted.
    platform::SyncProfiles();
    platform::SyncProfiles();
    ExpectOneMessageNaming(capture.Stop(), folder.File("test.ini"),
                           "cannot write the new file: No space left on device");
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"test.ini"}));

    platform::ClearProfileWriteFault();
    // No value is written again before this sync. Both changes must still be pending from before
    // the failures, or the file would stay as it was.
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), "[KEZ-Time]\nPosition=300 400\nBeep=1\n\n[Months]\n1=January\n");
}

// Something that is not a file where the settings file should be cannot be
// read to merge with; the message says so.
TEST_F(ProfileSyncTest, AnUnreadableFileIsReportedAsNotRead) {
    fs::create_directories(folder.File("test.ini"));
    WritePrivateProfileString("A", "k", "kept", "test.ini");
    StderrCapture capture;
    platform::SyncProfiles();
    platform::SyncProfiles();
    ExpectOneMessageNaming(capture.Stop(), folder.File("test.ini"), ": cannot read it: Is a directory");
    // The directory must be neither removed nor replaced by a settings file.
    EXPECT_TRUE(fs::is_directory(folder.File("test.ini")));
    EXPECT_EQ(Read("A", "k"), "kept");
}

// Where the settings file should be, something that would make a read wait
// for ever or read without end. Each is refused without being opened, said
// in one line, and left as it was; the values stay in memory. An alarm ends
// the test should an open wait after all.
TEST_F(ProfileSyncTest, ASpecialFileIsNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        fs::file_type type;
    };
    auto link = [](const char* device) { return [=](const std::string& path) { fs::create_symlink(device, path); }; };
    const Case cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"/dev/null", link("/dev/null"), fs::file_type::character},
        {"/dev/zero", link("/dev/zero"), fs::file_type::character},
        {"socket", [](const std::string& path) { BindSocket(path); }, fs::file_type::socket},
    };
    alarm(20);
    for (const Case& c : cases) {
        platform::DiscardProfiles();
        fs::remove(folder.File("test.ini"));
        c.make(folder.File("test.ini"));
        StderrCapture capture;
        EXPECT_EQ(Read("A", "k", "none"), "none") << c.name;
        EXPECT_TRUE(WritePrivateProfileString("A", "k", "kept", "test.ini"));
        platform::SyncProfiles();
        platform::FlushProfiles();
        std::string output = capture.Stop();
        // Saving through a link to root's device is refused as well, in a
        // line of its own, to anyone but root.
        bool othersLink = fs::is_symlink(folder.File("test.ini")) && geteuid() != 0;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), othersLink ? 2 : 1) << c.name << ": " << output;
        EXPECT_NE(output.find("cannot read " + folder.File("test.ini") + ": it is not a regular file"),
                  std::string::npos)
            << c.name << ": " << output;
        EXPECT_EQ(fs::status(folder.File("test.ini")).type(), c.type) << c.name;
        EXPECT_EQ(Read("A", "k"), "kept") << c.name;
    }
    alarm(0);
}

// A save by another user (root saving a user's file) leaves the file its
// owner's, with its group and mode; a save that cannot give the new file
// them (an unprivileged process replacing root's file in a folder open to
// all) leaves the old file in place and says why.
TEST_F(ProfileSyncTest, ASaveKeepsTheFilesOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
    constexpr uid_t kOther = 65534;
    folder.Write("test.ini", "[A]\nk=theirs\n");
    ASSERT_EQ(chown(folder.File("test.ini").c_str(), kOther, kOther), 0);
    ASSERT_EQ(chmod(folder.File("test.ini").c_str(), 0600), 0);
    WritePrivateProfileString("A", "k", "root's", "test.ini");
    platform::SyncProfiles();
    struct stat status {};
    ASSERT_EQ(stat(folder.File("test.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kOther);
    EXPECT_EQ(status.st_gid, kOther);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=root's\n");

    platform::DiscardProfiles();
    folder.Write("root.ini", "[A]\nk=root's\n");
    ASSERT_EQ(chmod(folder.File("root.ini").c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (setgid(kOther) != 0 || setuid(kOther) != 0) _exit(3);
        StderrCapture capture;
        WritePrivateProfileString("A", "k", "nobody's", "root.ini");
        platform::SyncProfiles();
        std::string output = capture.Stop();
        platform::DiscardProfiles();
        bool said = output.find("cannot keep the owner and group") != std::string::npos;
        _exit(said ? 0 : 4);
    }
    EXPECT_EQ(WaitForChild(child), 0);
    ASSERT_EQ(stat(folder.File("root.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(folder.Read("root.ini"), "[A]\nk=root's\n");
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"root.ini", "test.ini"}));
}

// Works as root too: no permission can stop root, but a file where the
// folder should be stops everyone.
TEST_F(ProfileSyncTest, UncreatableFolderKeepsValuesAndIsRetriedLater) {
    folder.Write("blocker", "");
    // The path runs through a plain file, so creating the folder fails with "Not a directory"
    // whoever runs the test.
    std::string settings = folder.File("blocker") + "/devezar";
    platform::SetProfileFolder(settings.c_str());
    // The write succeeds although the folder cannot exist, because it only changes memory; the
    // failure first shows at a sync.
    EXPECT_TRUE(WritePrivateProfileString("A", "k", "kept", "test.ini"));
    StderrCapture capture;
    platform::SyncProfiles();
    platform::SyncProfiles();
    EXPECT_EQ(Read("A", "k"), "kept");
    fs::remove(folder.File("blocker"));
    // With the plain file gone, this sync has to create both "blocker" and "devezar" as folders
    // before it can save. The capture is still running, so a message from the successful retry
    // would break the count of one.
    platform::SyncProfiles();
    ExpectOneMessageNaming(capture.Stop(), settings + "/test.ini", "Not a directory");
    EXPECT_EQ(folder.Read("blocker/devezar/test.ini"), "[A]\nk=kept\n");
}

TEST_F(ProfileSyncTest, ReadOnlyFolderOrFileKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root; the write fault covers this";
    const std::string paths[] = {folder.path(), folder.File("test.ini")};
    // The first round makes the folder read-only, the second the file alone. The second matters
    // because replacing a file by renaming needs write permission on its folder, not on the file,
    // so the file's own mode has to be respected separately.
    for (const std::string& readOnly : paths) {
        // Drops the previous round's cache, which still holds "newer", before the file is reset
        // underneath it.
        platform::DiscardProfiles();
        folder.Write("test.ini", "[A]\nk=old\n");
        WritePrivateProfileString("A", "k", "new", "test.ini");
        platform::SyncProfiles();  // a first save while everything is writable
        WritePrivateProfileString("A", "k", "newer", "test.ini");
        struct stat status {};
        stat(readOnly.c_str(), &status);
        // Mode 0500 takes away writing but leaves reading and searching, so the old text can still
        // be read for the merge and the failure comes from the attempt to save.
        chmod(readOnly.c_str(), 0500);
        StderrCapture capture;
        platform::SyncProfiles();
        platform::SyncProfiles();
        // The mode is put back before the checks, so the retry below can succeed. The mask strips
        // the file type bits of st_mode, leaving the permission bits for chmod.
        chmod(readOnly.c_str(), status.st_mode & 07777);
        ExpectOneMessageNaming(capture.Stop(), folder.File("test.ini"), "Permission denied");
        EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=new\n") << readOnly;
        platform::SyncProfiles();
        EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=newer\n") << readOnly;
    }
}

TEST_F(ProfileSyncTest, ASymbolicLinkStaysOneAndItsTargetIsReplaced) {
    fs::create_directories(folder.File("dotfiles"));
    folder.Write("dotfiles/clock.ini", "[A]\nk=old\n");
    fs::create_symlink("dotfiles/clock.ini", folder.File("test.ini"));
    WritePrivateProfileString("A", "k", "new", "test.ini");
    platform::SyncProfiles();
    EXPECT_TRUE(fs::is_symlink(folder.File("test.ini")));
    EXPECT_EQ(folder.Read("dotfiles/clock.ini"), "[A]\nk=new\n");
    EXPECT_EQ(FolderEntries(folder.File("dotfiles")), (std::vector<std::string>{"clock.ini"}));
}

// The message loop's sync never waits for a lock another process holds: the
// save waits in memory, is tried again soon, and after the bound goes ahead
// without the lock.
TEST_F(ProfileSyncTest, AHeldLockPostponesTheSaveUntilTheBoundWithoutWaiting) {
    VirtualTime time;
    testing_support::HeldLock held(folder.path());
    ASSERT_TRUE(held.Held());
    WritePrivateProfileString("A", "k", "1", "test.ini");
    int64_t start = platform::NowMilliseconds();
    platform::SyncProfiles();
    EXPECT_FALSE(fs::exists(folder.File("test.ini")));
    // The deadline tells when the postponed save should be tried again; it has to lie after now
    // and at most 500 milliseconds ahead.
    EXPECT_GT(platform::ProfileRetryDeadline(), start);
    EXPECT_LE(platform::ProfileRetryDeadline(), start + 500);
    EXPECT_EQ(Read("A", "k"), "1");

    // 1500 milliseconds after the first attempt the save still waits. The next step makes it 2100,
    // and there it must go ahead although the lock is still held, so the bound lies between the
    // two.
    platform::AdvanceVirtualTime(1500);
    platform::SyncProfiles();
    EXPECT_FALSE(fs::exists(folder.File("test.ini")));
    platform::AdvanceVirtualTime(600);
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=1\n");
    // -1 means that no save is waiting for a retry.
    EXPECT_EQ(platform::ProfileRetryDeadline(), -1);

    held.Release();
    // With the lock free again a new change is saved at the first sync; the earlier postponement
    // leaves no delay behind.
    WritePrivateProfileString("A", "k", "2", "test.ini");
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=2\n");
}

// At the end of a run the last save waits for the holder to finish, and
// merges with what it wrote.
TEST_F(ProfileSyncTest, TheLastSaveWaitsForTheLockAndMerges) {
    // The child sends one byte through the pipe once it has the lock, so the parent's flush cannot
    // run before the lock is taken.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        testing_support::HeldLock held(folder.path());
        if (write(ready[1], "x", 1) != 1) _exit(1);
        // Holds the lock long enough for the parent to reach its flush and wait there. The file is
        // written after the pause, so a flush that did not wait would miss theirs=1.
        usleep(300 * 1000);
        folder.Write("test.ini", "[A]\ntheirs=1\n");
        // No destructor runs here; the lock goes when the process ends, after the file is
        // complete.
        _exit(0);
    }
    char signal;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    WritePrivateProfileString("A", "mine", "2", "test.ini");
    platform::FlushProfiles();
    EXPECT_EQ(WaitForChild(child), 0);
    EXPECT_EQ(folder.Read("test.ini"), "[A]\ntheirs=1\nmine=2\n");
    close(ready[0]);
    close(ready[1]);
}

// A folder that cannot be opened to lock it (no read permission) is still
// written: the lock orders writers, it is no permission to save.
TEST_F(ProfileSyncTest, AFolderThatCannotBeLockedIsWrittenWithoutTheLock) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    WritePrivateProfileString("A", "k", "v", "test.ini");
    // Mode 0300 allows creating and renaming files in the folder but not opening it for reading,
    // so taking the lock fails while the save itself is possible.
    chmod(folder.path().c_str(), 0300);
    platform::SyncProfiles();
    // Reading is allowed again before the check, and so that the temporary folder can be listed
    // for removal.
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(folder.Read("test.ini"), "[A]\nk=v\n");
}

// Two folders whose settings files are one file through a link lock the
// same folder: the one that holds the file.
TEST_F(ProfileSyncTest, TheLockIsTakenBesideTheFileALinkNames) {
    VirtualTime time;
    fs::create_directories(folder.File("dotfiles"));
    folder.Write("dotfiles/clock.ini", "[A]\nk=old\n");
    fs::create_symlink("dotfiles/clock.ini", folder.File("test.ini"));
    {
        // A lock on the folder that holds only the link must not delay the save.
        testing_support::HeldLock linkFolder(folder.path());
        WritePrivateProfileString("A", "k", "new", "test.ini");
        platform::SyncProfiles();
        EXPECT_EQ(folder.Read("dotfiles/clock.ini"), "[A]\nk=new\n");
    }
    // The same change with the target's folder locked has to wait. No virtual time is advanced, so
    // the bound after which a save ignores the lock is not reached.
    testing_support::HeldLock targetFolder(folder.File("dotfiles"));
    WritePrivateProfileString("A", "k", "newer", "test.ini");
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("dotfiles/clock.ini"), "[A]\nk=new\n");
    EXPECT_NE(platform::ProfileRetryDeadline(), -1);
}

// A link is followed only when it and the file it names are the running
// user's: otherwise the save is refused in one line and kept in memory.
TEST_F(ProfileSyncTest, ALinkOfAnotherUserOrToAnotherUsersFileIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
    constexpr uid_t kOther = 65534;
    struct Case {
        const char* name;
        bool linkIsOthers;
        bool targetIsOthers;
    };
    const Case cases[] = {{"link of another user", true, false}, {"target of another user", false, true}};
    for (const Case& c : cases) {
        // The refused save of the first case stays pending, so it is discarded before the second
        // sets up its own link and target.
        platform::DiscardProfiles();
        fs::remove_all(folder.File("other"));
        fs::remove(folder.File("test.ini"));
        fs::create_directories(folder.File("other"));
        folder.Write("other/secret.ini", "[A]\nk=theirs\n");
        fs::create_symlink("other/secret.ini", folder.File("test.ini"));
        if (c.linkIsOthers) {
            // lchown changes the owner of the link itself. The chown for the other case changes
            // the target, so each case has exactly one foreign owner and both checks are needed to
            // pass.
            ASSERT_EQ(lchown(folder.File("test.ini").c_str(), kOther, kOther), 0);
        }
        if (c.targetIsOthers) {
            ASSERT_EQ(chown(folder.File("other/secret.ini").c_str(), kOther, kOther), 0);
        }
        WritePrivateProfileString("A", "k", "mine", "test.ini");
        StderrCapture capture;
        platform::SyncProfiles();
        platform::SyncProfiles();
        ExpectOneMessageNaming(capture.Stop(), folder.File("test.ini"), "belongs to another user");
        EXPECT_EQ(folder.Read("other/secret.ini"), "[A]\nk=theirs\n") << c.name;
        EXPECT_TRUE(fs::is_symlink(folder.File("test.ini"))) << c.name;
        EXPECT_EQ(Read("A", "k"), "mine") << c.name;
    }
}

// A save cut short by a kill leaves its temporary file; the next write in
// that folder removes those whose process is gone, and only those.
TEST_F(ProfileSyncTest, StaleTemporaryFilesOfDeadProcessesAreRemoved) {
    std::fflush(nullptr);
    // A child that has ended and been reaped supplies the number of a dead process. Without the
    // wait it would linger as a zombie, whose number still counts as in use.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(WaitForChild(gone), 0);
    const std::string dead = std::to_string(gone);
    // The parent of the test program stands for a living process other than this one.
    const std::string alive = std::to_string(getppid());
    // Just the first two may go. The others each miss one condition: a living process, another
    // settings file's name, no counter after the process number, and no leading dot.
    const std::string files[] = {
        ".test.ini." + dead + ".1.tmp",  ".test.ini." + dead + ".27.tmp", ".test.ini." + alive + ".1.tmp",
        ".other.ini." + dead + ".1.tmp", ".test.ini." + dead + ".tmp",    "test.ini." + dead + ".1.tmp",
    };
    for (const std::string& name : files) folder.Write(name, "partial");
    WritePrivateProfileString("A", "k", "v", "test.ini");
    platform::SyncProfiles();
    std::vector<std::string> expected = {".other.ini." + dead + ".1.tmp", ".test.ini." + dead + ".tmp",
                                         ".test.ini." + alive + ".1.tmp", "test.ini", "test.ini." + dead + ".1.tmp"};
    // The order of the names depends on the two process numbers, so the list is sorted the way
    // FolderEntries sorts.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder.path()), expected);
}

// Sets or clears environment variables for one test and puts them back.
class EnvironmentOverride {
public:
    // A null value unsets the variable. The old value is copied before the change, since setenv
    // and unsetenv may invalidate the pointer from getenv, and nullopt keeps "was not set" apart
    // from "was empty".
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentOverride() {
        // Backwards, because a name may be set more than once. After "deep/config",
        // "relative/config" and unset, the saved values of XDG_CONFIG_HOME are the original,
        // "deep/config" and "relative/config"; undoing them from the last ends on the original.
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
            if (saved->second) {
                setenv(saved->first.c_str(), saved->second->c_str(), 1);
            } else {
                unsetenv(saved->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The folder is named as the program told; untold, there is none.
TEST_F(ProfileSyncTest, FolderComesFromXdgConfigHomeThenHome) {
    EnvironmentOverride environment;
    platform::SetProfileFolder(nullptr);
    EXPECT_STREQ(platform::ProfileFolder(), "");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "test.ini"));
    platform::SetProgramNames({.folder = "someclock", .variablePrefix = "SOMECLOCK_"});
    std::string configHome = folder.File("deep/config");
    environment.Set("XDG_CONFIG_HOME", configHome.c_str());
    EXPECT_EQ(std::string(platform::ProfileFolder()), configHome + "/someclock");
    WritePrivateProfileString("A", "k", "v", "test.ini");
    platform::SyncProfiles();
    EXPECT_EQ(folder.Read("deep/config/someclock/test.ini"), "[A]\nk=v\n");

    environment.Set("XDG_CONFIG_HOME", "relative/config");
    environment.Set("HOME", "/home/somebody");
    EXPECT_STREQ(platform::ProfileFolder(), "/home/somebody/.config/someclock");
    environment.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_STREQ(platform::ProfileFolder(), "/home/somebody/.config/someclock");
    environment.Set("HOME", nullptr);
    EXPECT_TRUE(std::string(platform::ProfileFolder()).ends_with("/.config/someclock"));

    platform::SetProfileFolder(folder.path().c_str());
    EXPECT_EQ(std::string(platform::ProfileFolder()), folder.path());
    platform::SetProgramNames({});
}

}  // namespace

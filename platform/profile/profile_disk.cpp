// Reading, locking and atomically replacing profile files with POSIX calls.
#include "platform/profile/profile_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/profile/profile_testing.h"

namespace platform {
namespace {

// A failure for WriteAll to act out: once `bytes` bytes of a text are written, it reports `error`
// instead of writing on. With `bytes` 10 and a text of 25, the first write is trimmed to 10 and
// the next pass fails; a text of 10 or fewer succeeds. The count starts anew with each WriteAll
// call, and the fault stays set until ClearProfileWriteFault().
struct WriteFault {
    size_t bytes;
    int error;
};
std::optional<WriteFault> writeFault;

// Closes a descriptor on every way out of a function.
class Descriptor {
public:
    explicit Descriptor(int opened) : descriptor(opened) {}
    ~Descriptor() {
        if (descriptor >= 0) close(descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return descriptor; }
    bool Valid() const { return descriptor >= 0; }
    // The caller takes over closing the descriptor, and the destructor then does nothing.
    // ReplaceFile needs this to see what close() returns, FolderLock to keep its lock beyond the
    // constructor.
    int Release() {
        int released = descriptor;
        descriptor = -1;
        return released;
    }

private:
    int descriptor;
};

FileIdentity IdentityOf(const struct stat& status) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return identity;
}

// Reads errno, so it must come directly after the call that failed. EIO stands in when errno is 0,
// so a failure never carries the number 0.
DiskResult Failure(const char* action) { return DiskResult{errno != 0 ? errno : EIO, action}; }

constexpr const char* kReadAction = "cannot read it";
constexpr const char* kWriteAction = "cannot write the new file";
constexpr const char* kFolderAction = "cannot create its folder";

DiskResult WriteAll(int descriptor, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = bytes.size() - done;
        if (writeFault) {
            if (done >= writeFault->bytes) return DiskResult{writeFault->error, kWriteAction};
            chunk = std::min(chunk, writeFault->bytes - done);
        }
        ssize_t count = write(descriptor, bytes.data() + done, chunk);
        // Interrupted before any byte was written: the same bytes are tried again.
        if (count < 0 && errno == EINTR) continue;
        // A count of 0 is a failure too, since retrying without progress could loop forever.
        if (count <= 0) return Failure(kWriteAction);
        done += static_cast<size_t>(count);
    }
    return {};
}

// Temporary files are ".NAME.PID.N.tmp" beside the file NAME they replace.
std::string TemporaryPrefix(std::string_view name) { return "." + std::string(name) + "."; }

// A name of our own for the temporary file, so that two processes (or a
// stale file from one that died) never share it.
int CreateTemporary(const std::string& folder, std::string_view name, std::string& path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/" + TemporaryPrefix(name) + std::to_string(getpid()) + "." + std::to_string(++counter) +
               ".tmp";
        // O_EXCL refuses a name that already exists, even as a link, so no other file is ever
        // opened and overwritten here. After EEXIST the next pass tries the next counter value;
        // any other error ends the search with errno intact for the caller.
        int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// The process id in a temporary file's name, or 0 when the name is not one
// of ours for `name`.
pid_t TemporaryOwner(std::string_view entry, std::string_view name) {
    std::string prefix = TemporaryPrefix(name);
    if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) return 0;
    // For "devezar.ini", ".devezar.ini.1234.7.tmp" leaves "1234.7". Where prefix and suffix
    // overlap, as in ".a.tmp" for "a", what is left is "tmp", which has no dot and is refused
    // next.
    entry = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    size_t dot = entry.find('.');
    // At most nine digits, so the number fits a 32-bit pid_t.
    if (dot == 0 || dot == std::string_view::npos || dot > 9) return 0;
    std::string_view pid = entry.substr(0, dot);
    std::string_view counter = entry.substr(dot + 1);
    auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Keeps files with similar names apart: ".a.12.34.5.tmp" belongs to "a.12", and asked about
    // "a" it gives the counter "34.5", which is not all digits.
    if (!digits(pid) || !digits(counter)) return 0;
    return static_cast<pid_t>(std::strtol(std::string(pid).c_str(), nullptr, 10));
}

// A save cut short by a kill leaves its temporary file behind. Those whose
// process is gone are removed; a live process's file may be a save under way.
void RemoveStaleTemporaries(const std::string& folder, std::string_view name) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory)) {
        pid_t owner = TemporaryOwner(entry->d_name, name);
        if (owner <= 0 || owner == getpid()) continue;
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
        // gone; EPERM, for one, means it runs under another user.
        if (kill(owner, 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
}

// A rename changes the folder, so the folder needs its own fsync for the new name to survive a
// power cut. Failure is not reported, because the new file is already in place.
void FlushFolder(const std::string& folder) {
    Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Valid()) fsync(directory.Get());
}

DiskResult WriteTemporary(int descriptor, const std::string& target, std::string_view bytes, FileIdentity& written) {
    struct stat old {};
    // The new file keeps the permissions the user gave the old one.
    if (stat(target.c_str(), &old) == 0) fchmod(descriptor, old.st_mode & 07777);
    if (DiskResult result = WriteAll(descriptor, bytes); !result) return result;
    // Must precede the rename in ReplaceFile; otherwise a crash could leave the new name on a file
    // whose contents never reached the disk.
    if (fsync(descriptor) != 0) return Failure("cannot flush the new file to the disk");
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return Failure(kWriteAction);
    // Taken after the last write. The rename keeps inode, size and modification time, so StatFile
    // on the target matches this until someone changes the file.
    written = IdentityOf(status);
    return {};
}

}  // namespace

void SetProfileWriteFault(size_t bytes, int error) { writeFault = WriteFault{bytes, error}; }

void ClearProfileWriteFault() { writeFault.reset(); }

FileIdentity StatFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return IdentityOf(status);
}

// A missing file is a success with no bytes and a blank identity; `identity` is filled in only
// once the whole file has been read.
DiskResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity& identity) {
    bytes.clear();
    identity = {};
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return errno == ENOENT ? DiskResult{} : Failure(kReadAction);
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) return Failure(kReadAction);
    if (!S_ISREG(status.st_mode)) return DiskResult{EISDIR, kReadAction};
    char chunk[65536];
    while (true) {
        ssize_t count = read(file.Get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            bytes.clear();
            return Failure(kReadAction);
        }
        if (count == 0) break;
        bytes.append(chunk, static_cast<size_t>(count));
    }
    // This status dates from before the first read, so a change made during the reading shows up
    // as a difference at a later StatFile.
    identity = IdentityOf(status);
    return {};
}

DiskResult CreateFolders(const std::string& folder) {
    // For "/home/u/.config" the prefixes are "/home", "/home/u" and the whole path, which the last
    // pass takes when no slash is left. EEXIST is accepted because another process may create the
    // folder between stat and mkdir.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        struct stat existing {};
        if (!prefix.empty() && stat(prefix.c_str(), &existing) != 0 && mkdir(prefix.c_str(), 0700) != 0 &&
            errno != EEXIST) {
            return Failure(kFolderAction);
        }
        if (slash == std::string::npos) break;
    }
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return Failure(kFolderAction);
    if (!S_ISDIR(status.st_mode)) return DiskResult{ENOTDIR, kFolderAction};
    return {};
}

DiskResult ResolveTarget(const std::string& path, std::string& target) {
    target = path;
    struct stat link {};
    // Anything but a link is its own target. A link has to be resolved because a rename onto it
    // would replace the link and not the file it names.
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
    const DiskResult foreign{EPERM, "",
                             "it is a link, and the link or the file it names "
                             "belongs to another user"};
    if (link.st_uid != geteuid()) return foreign;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};  // a dangling link is replaced itself
    std::string resolved = real;
    std::free(real);
    struct stat named {};
    if (stat(resolved.c_str(), &named) == 0 && named.st_uid != geteuid()) return foreign;
    target = std::move(resolved);
    return {};
}

std::string DefaultProfileFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Relative values are meaningless to the XDG layout and are ignored.
    if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/devezar";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    // With no home known the result is empty, which callers must expect.
    if (home == nullptr || home[0] == '\0') return {};
    return std::string(home) + "/.config/devezar";
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder we cannot open or lock (no read permission, a file system without
// flock) is written without the lock, as a save is after a long wait.
FolderLock::FolderLock(const std::string& folder) {
    Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.Valid()) return;
    int result;
    // LOCK_NB makes flock return at once; only EWOULDBLOCK, another holder, counts as Busy.
    while ((result = flock(directory.Get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (result != 0) {
        if (errno == EWOULDBLOCK) state = State::Busy;
        return;
    }
    state = State::Held;
    // The lock lasts as long as the open descriptor, so it moves to the member before the local
    // one would close it.
    descriptor = directory.Release();
}

FolderLock::~FolderLock() {
    if (descriptor >= 0) close(descriptor);  // closing releases the lock
}

// Everything up to the rename works on the temporary file, so a failure before it leaves the old
// file whole. The temporary file sits in the target's own folder because rename cannot cross file
// systems.
DiskResult ReplaceFile(const std::string& target, std::string_view bytes, FileIdentity& written) {
    // A file the user made read-only is left alone, though the folder would
    // let us replace it.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return Failure("cannot write it");
    }
    std::string folder = FolderOf(target);
    std::string name = target.substr(target.rfind('/') + 1);
    RemoveStaleTemporaries(folder, name);
    std::string temporary;
    Descriptor file(CreateTemporary(folder, name, temporary));
    if (!file.Valid()) return Failure("cannot create a temporary file beside it");
    DiskResult result = WriteTemporary(file.Get(), target, bytes, written);
    // close() can report a write error that came late, so it is checked before the rename.
    // Release() keeps the destructor from closing the descriptor again.
    if (result && close(file.Release()) != 0) result = Failure(kWriteAction);
    if (result && rename(temporary.c_str(), target.c_str()) != 0) {
        result = Failure("cannot put the new file in its place");
    }
    if (!result) {
        unlink(temporary.c_str());
        return result;
    }
    FlushFolder(folder);
    return {};
}

}  // namespace platform

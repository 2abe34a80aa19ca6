// Reading, locking and atomically replacing profile files with POSIX calls.
#include "platform/profile/profile_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/profile/profile_disk_system.h"
#include "platform/program_names.h"

namespace platform {

namespace disk {

DiskResult LastFailure(const char* action) { return DiskResult{errno != 0 ? errno : EIO, action}; }

uint64_t CurrentProcess() { return static_cast<uint64_t>(getpid()); }

bool ProcessIsGone(uint64_t process) {
    if (process > static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

NativeFile CreateNew(const std::string& path, bool* exists) {
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    *exists = descriptor < 0 && errno == EEXIST;
    return descriptor;
}

bool WriteSome(NativeFile file, const char* bytes, size_t size, size_t* written) {
    ssize_t count;
    while ((count = write(static_cast<int>(file), bytes, size)) < 0 && errno == EINTR) {}
    if (count < 0) return false;
    *written = static_cast<size_t>(count);
    return true;
}

void ListFolder(const std::string& folder, std::string_view prefix, const std::function<void(const char*)>& visit) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory))
        if (std::string_view(entry->d_name).starts_with(prefix)) visit(entry->d_name);
    closedir(directory);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

}  // namespace disk

namespace {

using disk::kFolderAction;
using disk::kReadAction;
using disk::kWriteAction;
using disk::LastFailure;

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

// A folder keeps the error a directory gives; anything else that is not a
// plain file is refused by name.
DiskResult NotRegular(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return DiskResult{EISDIR, kReadAction};
    return DiskResult{EINVAL, kReadAction, disk::kNotRegularReason};
}

// A rename changes the folder, so the folder needs its own fsync for the new name to survive a
// power cut. Failure is not reported, because the new file is already in place.
void FlushFolder(const std::string& folder) {
    Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Valid()) fsync(directory.Get());
}

// The new file keeps the old one's owner, group and permissions, so that a
// save run as another user (root) leaves the file to the user it was; one
// that cannot give it them is not put in the old file's place.
DiskResult KeepOwnerAndMode(int descriptor, const std::string& target) {
    struct stat old {};
    if (stat(target.c_str(), &old) != 0) return {};
    struct stat made {};
    if (fstat(descriptor, &made) != 0) return LastFailure(kWriteAction);
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && fchown(descriptor, old.st_uid, old.st_gid) != 0)
        return DiskResult{errno, "", "the new file cannot keep the owner and group of the old one"};
    fchmod(descriptor, old.st_mode & 07777);
    return {};
}

DiskResult WriteTemporary(int descriptor, const std::string& target, std::string_view bytes, FileIdentity& written) {
    if (DiskResult kept = KeepOwnerAndMode(descriptor, target); !kept) return kept;
    if (DiskResult result = disk::WriteAll(descriptor, bytes); !result) return result;
    if (fsync(descriptor) != 0) return LastFailure("cannot flush the new file to the disk");
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return LastFailure(kWriteAction);
    written = IdentityOf(status);
    return {};
}

}  // namespace

FileIdentity StatFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return IdentityOf(status);
}

DiskResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity& identity) {
    bytes.clear();
    identity = {};
    // What the path is, before it is opened: opening a FIFO for reading
    // waits for a writer. The open itself never waits either, and what it
    // opened is looked at again, in case the path changed in between.
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) return errno == ENOENT ? DiskResult{} : LastFailure(kReadAction);
    if (!S_ISREG(named.st_mode)) return NotRegular(named);
    Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) return errno == ENOENT ? DiskResult{} : LastFailure(kReadAction);
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) return LastFailure(kReadAction);
    if (!S_ISREG(status.st_mode)) return NotRegular(status);
    char chunk[65536];
    while (true) {
        ssize_t count = read(file.Get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            bytes.clear();
            return LastFailure(kReadAction);
        }
        if (count == 0) break;
        bytes.append(chunk, static_cast<size_t>(count));
    }
    identity = IdentityOf(status);
    return {};
}

DiskResult CreateFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        struct stat existing {};
        if (!prefix.empty() && stat(prefix.c_str(), &existing) != 0 && mkdir(prefix.c_str(), 0700) != 0 &&
            errno != EEXIST) {
            return LastFailure(kFolderAction);
        }
        if (slash == std::string::npos) break;
    }
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return LastFailure(kFolderAction);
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
    std::string name = ProgramFolderName();
    if (name.empty()) return {};
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Relative values are meaningless to the XDG layout and are ignored.
    if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/" + name;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') return {};
    return std::string(home) + "/.config/" + name;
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

DiskResult ReplaceFile(const std::string& target, std::string_view bytes, FileIdentity& written) {
    // A file the user made read-only is left alone, though the folder would
    // let us replace it.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return LastFailure("cannot write it");
    }
    std::string folder = FolderOf(target);
    std::string name = target.substr(target.rfind('/') + 1);
    disk::RemoveStaleTemporaries(folder, name);
    std::string temporary;
    Descriptor file(static_cast<int>(disk::CreateTemporary(folder, name, temporary)));
    if (!file.Valid()) return LastFailure("cannot create a temporary file beside it");
    DiskResult result = WriteTemporary(file.Get(), target, bytes, written);
    if (result && close(file.Release()) != 0) result = LastFailure(kWriteAction);
    if (result && rename(temporary.c_str(), target.c_str()) != 0) {
        result = LastFailure("cannot put the new file in its place");
    }
    if (!result) {
        unlink(temporary.c_str());
        return result;
    }
    FlushFolder(folder);
    return {};
}

}  // namespace platform

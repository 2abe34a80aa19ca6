// Reading, locking and atomically replacing profile files with POSIX calls.
#include "platform/profile/profile_disk.h"

#include <fcntl.h>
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

struct WriteFault {
    size_t bytes;
    int error;
};
std::optional<WriteFault> writeFault;

// Closes a descriptor on every way out of a function.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return descriptor_; }
    bool Valid() const { return descriptor_ >= 0; }
    int Release() {
        int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }

private:
    int descriptor_;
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

DiskResult Failure(const char* action) { return DiskResult{errno != 0 ? errno : EIO, action}; }

DiskResult WriteAll(int descriptor, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = bytes.size() - done;
        if (writeFault) {
            if (done >= writeFault->bytes) return DiskResult{writeFault->error, "write"};
            chunk = std::min(chunk, writeFault->bytes - done);
        }
        ssize_t count = write(descriptor, bytes.data() + done, chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return Failure("write");
        done += static_cast<size_t>(count);
    }
    return {};
}

// A name of our own for the temporary file, so that two processes (or a
// stale file from one that died) never share it.
int CreateTemporary(const std::string& folder, std::string_view name, std::string& path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/." + std::string(name) + "." + std::to_string(getpid()) + "." +
               std::to_string(++counter) + ".tmp";
        int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

void FlushFolder(const std::string& folder) {
    Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Valid()) fsync(directory.Get());
}

DiskResult WriteTemporary(int descriptor, const std::string& target, std::string_view bytes,
                          FileIdentity& written) {
    struct stat old {};
    // The new file keeps the permissions the user gave the old one.
    if (stat(target.c_str(), &old) == 0) fchmod(descriptor, old.st_mode & 07777);
    if (DiskResult result = WriteAll(descriptor, bytes); !result) return result;
    if (fsync(descriptor) != 0) return Failure("flush");
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return Failure("write");
    written = IdentityOf(status);
    return {};
}

// A settings file that is a symbolic link (into a folder of dotfiles, say)
// stays one: the file it points to is replaced, beside itself.
std::string ResolvedTarget(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;  // a dangling link is replaced itself
    std::string resolved = real;
    std::free(real);
    return resolved;
}

}  // namespace

void SetProfileWriteFault(size_t bytes, int error) { writeFault = WriteFault{bytes, error}; }

void ClearProfileWriteFault() { writeFault.reset(); }

FileIdentity StatFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return IdentityOf(status);
}

DiskResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity& identity) {
    bytes.clear();
    identity = {};
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return errno == ENOENT ? DiskResult{} : Failure("read");
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) return Failure("read");
    if (!S_ISREG(status.st_mode)) return DiskResult{EISDIR, "read"};
    char chunk[65536];
    while (true) {
        ssize_t count = read(file.Get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            bytes.clear();
            return Failure("read");
        }
        if (count == 0) break;
        bytes.append(chunk, static_cast<size_t>(count));
    }
    identity = IdentityOf(status);
    return {};
}

DiskResult CreateFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        struct stat existing {};
        if (!prefix.empty() && stat(prefix.c_str(), &existing) != 0 &&
            mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return Failure("create the folder");
        }
        if (slash == std::string::npos) break;
    }
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return Failure("create the folder");
    if (!S_ISDIR(status.st_mode)) return DiskResult{ENOTDIR, "create the folder"};
    return {};
}

ProfileLock::ProfileLock(const std::string& folder, std::string_view name) {
    std::string path = folder + "/." + std::string(name) + ".lock";
    Descriptor lock(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.Valid()) {
        result_ = Failure("lock");
        return;
    }
    while (flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            result_ = Failure("lock");
            return;
        }
    }
    descriptor_ = lock.Release();
}

ProfileLock::~ProfileLock() {
    if (descriptor_ >= 0) close(descriptor_);  // closing releases the lock
}

DiskResult ReplaceFile(const std::string& folder, std::string_view name, std::string_view bytes,
                       FileIdentity& written) {
    std::string target = ResolvedTarget(folder + "/" + std::string(name));
    // A file the user made read-only is left alone, though the folder would
    // let us replace it.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return Failure("write");
    }
    size_t slash = target.rfind('/');
    std::string targetFolder = slash == 0 ? "/" : target.substr(0, slash);
    std::string temporary;
    Descriptor file(CreateTemporary(targetFolder, target.substr(slash + 1), temporary));
    if (!file.Valid()) return Failure("create a temporary file");
    DiskResult result = WriteTemporary(file.Get(), target, bytes, written);
    if (result && close(file.Release()) != 0) result = Failure("write");
    if (result && rename(temporary.c_str(), target.c_str()) != 0) result = Failure("rename");
    if (!result) {
        unlink(temporary.c_str());
        return result;
    }
    FlushFolder(targetFolder);
    return {};
}

}  // namespace platform

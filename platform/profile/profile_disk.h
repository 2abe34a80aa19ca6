// The file system side of profile files: reading a whole file, noticing that
// it changed, creating the settings folder, the advisory lock that orders
// writers, and replacing a file atomically. The cache (profile_store) decides
// when to call these; nothing here parses a profile.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What tells one version of a file from another without reading it. A file
// we replace gets a new inode; one that another program rewrites in place
// changes its size or its modification time.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// An error number (0 for success) and what was being done when it happened.
struct DiskResult {
    int error = 0;
    const char* action = "";

    explicit operator bool() const { return error == 0; }
};

// An absent file is an empty file that does not exist; any other failure to
// read leaves `bytes` empty and returns the error.
DiskResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity& identity);
FileIdentity StatFile(const std::string& path);

// Creates the folder and its parents (private to the user, as settings are).
DiskResult CreateFolders(const std::string& folder);

// Holds an exclusive flock on a lock file beside the profile for as long as
// it lives. The profile itself is never locked: it is replaced by rename, so
// a lock on it would be left behind on the old inode.
class ProfileLock {
public:
    ProfileLock(const std::string& folder, std::string_view name);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    const DiskResult& Result() const { return result_; }

private:
    int descriptor_ = -1;
    DiskResult result_;
};

// Writes `bytes` to a new file in the folder, flushes it to the disk and
// renames it over `name`, so that the file is at every moment either the old
// or the new one. On failure the old file is untouched and the temporary file
// is gone. `written` receives the identity of the new file.
DiskResult ReplaceFile(const std::string& folder, std::string_view name, std::string_view bytes,
                       FileIdentity& written);

}  // namespace platform

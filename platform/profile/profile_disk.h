// The file system side of profile files: reading a whole file, noticing that
// it changed, creating the settings folder, the advisory lock that orders
// writers, and replacing a file atomically. The cache (profile_store) decides
// when to call these; nothing here parses a profile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What tells one version of a file from another without reading it. A file
// we replace gets a new inode; one that another program rewrites in place
// changes its size or its modification time.
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// An error number (0 for success), what was being done when it happened,
// in words that follow "cannot save FILE: ", and for a refusal that no error
// number describes, the reason.
struct DiskResult {
    int error = 0;
    const char* action = "";
    const char* reason = nullptr;

    explicit operator bool() const { return error == 0; }
};

// An absent file is an empty file that does not exist; any other failure to
// read leaves `bytes` empty and returns the error.
DiskResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity& identity);
FileIdentity StatFile(const std::string& path);

// Creates the folder and its parents (private to the user, as settings are).
DiskResult CreateFolders(const std::string& folder);

// The file a profile path stands for. A symbolic link (into a folder of
// dotfiles, say) is followed only when the link and the file it names belong
// to the user the program runs as; otherwise the save is refused, so that a
// program run by one user never rewrites another's file through a link. A
// dangling link of one's own is replaced itself.
DiskResult ResolveTarget(const std::string& path, std::string& target);

// An exclusive flock on the folder that holds a profile, for as long as it
// lives; the lock leaves no file behind (on Windows a byte-range lock on a
// file in the folder that is deleted when it is closed). The profile itself is never locked:
// it is replaced by rename, so a lock on it would stay on the old inode.
// Taking it never waits: a lock another process holds is Busy.
class FolderLock {
public:
    enum class State { Held, Busy, Unavailable };

    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State Taken() const { return state; }

private:
#ifdef _WIN32
    void* handle = nullptr;  // the lock file's handle
#else
    int descriptor = -1;
#endif
    State state = State::Unavailable;
};

// Writes `bytes` to a new file beside `target`, flushes it to the disk and
// renames it over `target`, so that the file is at every moment either the
// old or the new one. On failure the old file is untouched and the temporary
// file is gone. Temporary files of the same target left by processes that
// are gone (killed in the middle of a save) are removed first. `written`
// receives the identity of the new file.
DiskResult ReplaceFile(const std::string& target, std::string_view bytes, FileIdentity& written);

// The folder of bare profile names when none is set: $XDG_CONFIG_HOME/NAME,
// else ~/.config/NAME; on Windows %APPDATA%\NAME, NAME the folder name the
// program told (ProgramNames). Empty when the environment names no home or
// the program told no name.
std::string DefaultProfileFolder();

// The folder part of a path: "/" for a file at the root.
std::string FolderOf(const std::string& path);

}  // namespace platform

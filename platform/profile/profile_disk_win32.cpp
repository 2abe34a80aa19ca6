// Reading, locking and atomically replacing profile files with Windows
// calls. Paths are UTF-8 everywhere else; here they become UTF-16 for the
// wide calls, and Windows errors become the errno values DiskResult speaks.
#include <windows.h>
#undef ReplaceFile  // ours, in namespace platform, not the Windows macro

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "platform/profile/profile_disk.h"
#include "platform/profile/profile_testing.h"

namespace platform {
namespace {

struct WriteFault {
    size_t bytes;
    int error;
};
std::optional<WriteFault> writeFault;

// Closes a handle on every way out of a function.
class Handle {
public:
    explicit Handle(HANDLE owned) : handle(owned) {}
    ~Handle() {
        if (Valid()) CloseHandle(handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return handle; }
    bool Valid() const { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    HANDLE Release() {
        HANDLE released = handle;
        handle = INVALID_HANDLE_VALUE;
        return released;
    }

private:
    HANDLE handle;
};

std::wstring Wide(const std::string& path) {
    int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        default: return EIO;
    }
}

DiskResult Failure(const char* action) { return DiskResult{ErrnoOf(GetLastError()), action}; }

constexpr const char* kReadAction = "cannot read it";
constexpr const char* kWriteAction = "cannot write the new file";
constexpr const char* kFolderAction = "cannot create its folder";

// The volume and file index tell one file from another as device and inode
// do; the size and the last write time tell a rewrite in place.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    uint64_t ticks = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                     info.ftLastWriteTime.dwLowDateTime;
    identity.modifiedSeconds = static_cast<int64_t>(ticks / 10000000);
    identity.modifiedNanoseconds = static_cast<int64_t>(ticks % 10000000) * 100;
    return identity;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenForReading(const std::string& path) {
    return CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

DiskResult WriteAll(HANDLE file, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = std::min<size_t>(bytes.size() - done, 1 << 20);
        if (writeFault) {
            if (done >= writeFault->bytes) return DiskResult{writeFault->error, kWriteAction};
            chunk = std::min(chunk, writeFault->bytes - done);
        }
        DWORD count = 0;
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(chunk), &count, nullptr) || count == 0)
            return Failure(kWriteAction);
        done += count;
    }
    return {};
}

// Temporary files are ".NAME.PID.N.tmp" beside the file NAME they replace.
std::string TemporaryPrefix(std::string_view name) { return "." + std::string(name) + "."; }

HANDLE CreateTemporary(const std::string& folder, std::string_view name, std::string& path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/" + TemporaryPrefix(name) + std::to_string(GetCurrentProcessId()) + "." +
               std::to_string(++counter) + ".tmp";
        HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// The process id in a temporary file's name, or 0 when the name is not one
// of ours for `name`.
DWORD TemporaryOwner(std::string_view entry, std::string_view name) {
    std::string prefix = TemporaryPrefix(name);
    if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) return 0;
    entry = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    size_t dot = entry.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9) return 0;
    std::string_view pid = entry.substr(0, dot);
    std::string_view counter = entry.substr(dot + 1);
    auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(pid) || !digits(counter)) return 0;
    return static_cast<DWORD>(std::strtoul(std::string(pid).c_str(), nullptr, 10));
}

// A process that can no longer be opened is gone; one we may not open (of
// another user) is taken as alive.
bool ProcessIsGone(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    bool gone = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return gone;
}

std::string Narrow(const wchar_t* wide) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string text(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

// A save cut short by a kill leaves its temporary file behind. Those whose
// process is gone are removed; a live process's file may be a save under way.
void RemoveStaleTemporaries(const std::string& folder, std::string_view name) {
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(Wide(folder + "/" + TemporaryPrefix(name) + "*.tmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string entryName = Narrow(entry.cFileName);
        DWORD owner = TemporaryOwner(entryName, name);
        if (owner == 0 || owner == GetCurrentProcessId() || !ProcessIsGone(owner)) continue;
        DeleteFileW(Wide(folder + "/" + entryName).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

DiskResult WriteTemporary(HANDLE file, std::string_view bytes, FileIdentity& written) {
    if (DiskResult result = WriteAll(file, bytes); !result) return result;
    if (!FlushFileBuffers(file)) return Failure("cannot flush the new file to the disk");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return Failure(kWriteAction);
    written = IdentityOf(info);
    return {};
}

bool IsSeparator(char character) { return character == '/' || character == '\\'; }

}  // namespace

void SetProfileWriteFault(size_t bytes, int error) { writeFault = WriteFault{bytes, error}; }

void ClearProfileWriteFault() { writeFault.reset(); }

// The sync asks this of every cached file while the clock runs: the wide
// path is made on the stack, and only a path too long for it on the heap.
FileIdentity StatFile(const std::string& path) {
    wchar_t shortPath[512];
    int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, shortPath, 512);
    std::wstring longPath = length > 0 ? std::wstring() : Wide(path);
    // No access asked for: the attributes and the index can be read even of
    // a file another process holds open for writing.
    Handle file(CreateFileW(length > 0 ? shortPath : longPath.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return {};
    return IdentityOf(info);
}

DiskResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity& identity) {
    bytes.clear();
    identity = {};
    DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
        return DiskResult{ErrnoOf(error), kReadAction};
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return DiskResult{EISDIR, kReadAction};
    Handle file(OpenForReading(path));
    if (!file.Valid()) return Failure(kReadAction);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) return Failure(kReadAction);
    char chunk[65536];
    while (true) {
        DWORD count = 0;
        if (!ReadFile(file.Get(), chunk, sizeof chunk, &count, nullptr)) {
            bytes.clear();
            return Failure(kReadAction);
        }
        if (count == 0) break;
        bytes.append(chunk, count);
    }
    identity = IdentityOf(info);
    return {};
}

// Each prefix of the path after the drive ("C:") or the share
// ("\\server\share") is made in turn.
DiskResult CreateFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && !IsSeparator(folder[at])) continue;
        std::string prefix = folder.substr(0, at);
        if (prefix.size() == 2 && prefix[1] == ':') continue;
        if (IsSeparator(prefix.back()) || prefix.empty()) continue;
        if (!CreateDirectoryW(Wide(prefix).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
            GetLastError() != ERROR_ACCESS_DENIED) {
            return Failure(kFolderAction);
        }
    }
    DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Failure(kFolderAction);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DiskResult{ENOTDIR, kFolderAction};
    return {};
}

// Windows keeps a profile in the user's own application data; links there
// are rare and need rights most users lack, so the path is taken as it is:
// the rename replaces a link itself, not the file it names.
DiskResult ResolveTarget(const std::string& path, std::string& target) {
    target = path;
    return {};
}

std::string DefaultProfileFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') return {};
    return Narrow(appData) + "\\devezar";
}

std::string FolderOf(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return ".";
    if (separator == 0) return path.substr(0, 1);
    if (separator == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\"
    return path.substr(0, separator);
}

// A folder cannot be locked here, so the lock is a byte range of a file in
// it that exists only while it is held: opened to be deleted on close, it
// goes when the holder ends, even when the holder is killed. An open that
// meets the file of a holder on its way out (deleted, not yet gone) is busy
// as well.
FolderLock::FolderLock(const std::string& folder) {
    std::wstring path = Wide(folder + "/.devezar.lock");
    Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file.Valid()) {
        if (GetLastError() == ERROR_ACCESS_DENIED) state = State::Busy;
        return;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        if (GetLastError() == ERROR_LOCK_VIOLATION) state = State::Busy;
        return;
    }
    state = State::Held;
    handle = file.Release();
}

FolderLock::~FolderLock() {
    if (handle != nullptr) CloseHandle(static_cast<HANDLE>(handle));  // closing releases the lock
}

DiskResult ReplaceFile(const std::string& target, std::string_view bytes, FileIdentity& written) {
    // A file the user made read-only is left alone, though the folder would
    // let us replace it.
    DWORD attributes = GetFileAttributesW(Wide(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return DiskResult{EACCES, "cannot write it"};
    std::string folder = FolderOf(target);
    std::string name = target.substr(target.find_last_of("/\\") + 1);
    RemoveStaleTemporaries(folder, name);
    std::string temporary;
    Handle file(CreateTemporary(folder, name, temporary));
    if (!file.Valid()) return Failure("cannot create a temporary file beside it");
    DiskResult result = WriteTemporary(file.Get(), bytes, written);
    if (result && !CloseHandle(file.Release())) result = Failure(kWriteAction);
    if (result && !MoveFileExW(Wide(temporary).c_str(), Wide(target).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result = Failure("cannot put the new file in its place");
    }
    if (!result) {
        if (file.Valid()) CloseHandle(file.Release());
        DeleteFileW(Wide(temporary).c_str());
    }
    return result;
}

}  // namespace platform

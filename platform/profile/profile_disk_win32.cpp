// Reading, locking and atomically replacing profile files with Windows
// calls. Paths are UTF-8 everywhere else; here they become UTF-16 for the
// wide calls, and Windows errors become the errno values DiskResult speaks.
#include <windows.h>
#undef ReplaceFile  // ours, in namespace platform, not the Windows macro

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "platform/profile/profile_disk.h"
#include "platform/profile/profile_disk_system.h"
#include "platform/program_names.h"

namespace platform {
namespace {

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

using disk::kFolderAction;
using disk::kReadAction;
using disk::kWriteAction;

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

std::string Narrow(const wchar_t* wide) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string text(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

DiskResult WriteTemporary(HANDLE file, std::string_view bytes, FileIdentity& written) {
    if (DiskResult result = disk::WriteAll(reinterpret_cast<disk::NativeFile>(file), bytes); !result) return result;
    if (!FlushFileBuffers(file)) return Failure("cannot flush the new file to the disk");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return Failure(kWriteAction);
    written = IdentityOf(info);
    return {};
}

bool IsSeparator(char character) { return character == '/' || character == '\\'; }

}  // namespace

namespace disk {

DiskResult LastFailure(const char* action) { return Failure(action); }

uint64_t CurrentProcess() { return GetCurrentProcessId(); }

// A process that can no longer be opened is gone; one we may not open (of
// another user) is taken as alive.
bool ProcessIsGone(uint64_t id) {
    if (id > 0xFFFFFFFFu) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    bool gone = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return gone;
}

NativeFile CreateNew(const std::string& path, bool* exists) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    *exists = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    return reinterpret_cast<NativeFile>(file);
}

bool WriteSome(NativeFile file, const char* bytes, size_t size, size_t* written) {
    DWORD count = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes, static_cast<DWORD>(size), &count, nullptr)) return false;
    *written = count;
    return true;
}

void ListFolder(const std::string& folder, std::string_view prefix, const std::function<void(const char*)>& visit) {
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(Wide(folder + "/" + std::string(prefix) + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = Narrow(entry.cFileName);
        if (name.starts_with(prefix)) visit(name.c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

}  // namespace disk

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
    // A device ("NUL", "CON") or a pipe is never read: it could wait for ever.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) return DiskResult{EINVAL, kReadAction, disk::kNotRegularReason};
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
    std::string name = ProgramFolderName();
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (name.empty() || appData == nullptr || appData[0] == L'\0') return {};
    return Narrow(appData) + "\\" + name;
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
// as well. The file is named after the program (".devezar.lock").
FolderLock::FolderLock(const std::string& folder) {
    std::string name = ProgramFolderName();
    std::wstring path = Wide(folder + "/." + (name.empty() ? std::string("profile") : name) + ".lock");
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
    disk::RemoveStaleTemporaries(folder, name);
    std::string temporary;
    Handle file(reinterpret_cast<HANDLE>(disk::CreateTemporary(folder, name, temporary)));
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

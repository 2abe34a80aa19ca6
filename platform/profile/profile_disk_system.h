// What the shared half of the profile disk code (profile_disk_shared.cpp)
// asks of each system: a handful of thin calls, written once with POSIX
// calls (profile_disk.cpp) and once with Windows calls
// (profile_disk_win32.cpp). Private to the profile layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/profile/profile_disk.h"

namespace platform::disk {

// A descriptor on POSIX, a HANDLE on Windows; kNoFile for none.
using NativeFile = intptr_t;
constexpr NativeFile kNoFile = -1;

constexpr const char* kReadAction = "cannot read it";
constexpr const char* kWriteAction = "cannot write the new file";
constexpr const char* kFolderAction = "cannot create its folder";
// A device, a FIFO or a socket where a profile should be: reading one could
// wait for ever, so it is never opened.
constexpr const char* kNotRegularReason = "it is not a regular file";

// The last system call's error as a DiskResult for `action`.
DiskResult LastFailure(const char* action);

uint64_t CurrentProcess();
// False for a live process and for one we may not ask about.
bool ProcessIsGone(uint64_t process);

// Creates `path` for writing; kNoFile when it cannot, with `exists` telling
// whether that was because the name is taken.
NativeFile CreateNew(const std::string& path, bool* exists);
// Writes some of `bytes`; false on an error, with the count written in
// `written` otherwise (0 only when nothing more can be written).
bool WriteSome(NativeFile file, const char* bytes, size_t size, size_t* written);
// Calls `visit` with the name of each entry of `folder` that starts with
// `prefix` (the system may pass others, which the caller skips).
void ListFolder(const std::string& folder, std::string_view prefix, const std::function<void(const char*)>& visit);
void RemoveFile(const std::string& path);

// The shared half, for the two system files.

// Writes all of `bytes`, or fails as the test seam of profile_testing.h
// asks.
DiskResult WriteAll(NativeFile file, std::string_view bytes);
// Temporary files are ".NAME.PID.N.tmp" beside the file NAME they replace:
// a name of our own, so that two processes (or a stale file from one that
// died) never share it.
NativeFile CreateTemporary(const std::string& folder, std::string_view name, std::string& path);
// The process id in a temporary file's name, or 0 when the name is not one
// of ours for `name`.
uint64_t TemporaryOwner(std::string_view entry, std::string_view name);
// A save cut short by a kill leaves its temporary file behind. Those whose
// process is gone are removed; a live process's file may be a save under way.
void RemoveStaleTemporaries(const std::string& folder, std::string_view name);

}  // namespace platform::disk

// The half of the profile disk code that is the same on every system: the
// write fault tests inject, the temporary files' names and how they are
// made, and the sweep of those a killed process left.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/profile/profile_disk_system.h"
#include "platform/profile/profile_testing.h"

namespace platform {
namespace {

// While one is set, each WriteAll call lets its first `bytes` bytes through and then fails with
// `error`; a text no longer than `bytes` is still written whole.
struct WriteFault {
    size_t bytes;
    int error;
};
std::optional<WriteFault> writeFault;

std::string TemporaryPrefix(std::string_view name) { return "." + std::string(name) + "."; }

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void SetProfileWriteFault(size_t bytes, int error) { writeFault = WriteFault{bytes, error}; }

void ClearProfileWriteFault() { writeFault.reset(); }

namespace disk {

DiskResult WriteAll(NativeFile file, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB per call, so the size fits the 32-bit count that the Windows WriteSome
        // casts it to.
        size_t chunk = std::min<size_t>(bytes.size() - done, size_t{1} << 20);
        if (writeFault) {
            if (done >= writeFault->bytes) return DiskResult{writeFault->error, kWriteAction};
            // Trimmed to stop exactly at the limit: with a limit of 10 and 25 bytes to write, 10
            // are written and the next round fails.
            chunk = std::min(chunk, writeFault->bytes - done);
        }
        size_t count = 0;
        // A count of 0 is a failure too, or the loop would never end.
        if (!WriteSome(file, bytes.data() + done, chunk, &count) || count == 0) return LastFailure(kWriteAction);
        done += count;
    }
    return {};
}

NativeFile CreateTemporary(const std::string& folder, std::string_view name, std::string& path) {
    // Never reset, so each attempt and each later save in this process tries a new name.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/" + TemporaryPrefix(name) + std::to_string(CurrentProcess()) + "." +
               std::to_string(++counter) + ".tmp";
        bool exists = false;
        NativeFile file = CreateNew(path, &exists);
        // Only a taken name is worth another try; any other error returns at once, while the
        // caller can still read it with LastFailure.
        if (file != kNoFile || !exists) return file;
    }
    return kNoFile;
}

// For the name "a.ini", ".a.ini.4711.3.tmp" is cut down to "4711.3" and gives 4711.
uint64_t TemporaryOwner(std::string_view entry, std::string_view name) {
    std::string prefix = TemporaryPrefix(name);
    if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) return 0;
    entry = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    size_t dot = entry.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9) return 0;
    std::string_view process = entry.substr(0, dot);
    // The prefix alone is not enough: for the name "a", ".a.ini.12.1.tmp" also starts with ".a.",
    // but "ini" is no number, so another profile's file is left alone.
    if (!AllDigits(process) || !AllDigits(entry.substr(dot + 1))) return 0;
    return std::strtoull(std::string(process).c_str(), nullptr, 10);
}

void RemoveStaleTemporaries(const std::string& folder, std::string_view name) {
    uint64_t self = CurrentProcess();
    ListFolder(folder, TemporaryPrefix(name), [&](const char* entry) {
        uint64_t owner = TemporaryOwner(entry, name);
        // A stale file whose process id has been reused stays until that process ends as well.
        if (owner == 0 || owner == self || !ProcessIsGone(owner)) return;
        RemoveFile(folder + "/" + entry);
    });
}

}  // namespace disk
}  // namespace platform

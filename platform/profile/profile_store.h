// The cache of profile files between the classic calls and the disk. Each
// file is read once, on its first use, and answers every read from memory
// after that. Changes are made in memory at once and also kept as a list of
// pending changes; a sync writes them out under the lock, replaying them onto
// a fresh read when another process changed the file meanwhile, so that its
// keys survive ours. A sync with nothing to write picks up another process's
// changes, looking at the file at most every few seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_disk.h"
#include "platform/profile/profile_text.h"

namespace platform {

// How long a save waits for a lock that another process holds, and how often
// it asks again meanwhile. The wait is spread over later syncs, so the
// message loop never sleeps on it.
constexpr int64_t kLockPatienceMilliseconds = 2000;
constexpr int64_t kLockRetryMilliseconds = 250;

// How long a sync with nothing to write trusts its last look at the file
// for another process's changes. The message loop syncs before every wait,
// so without it every tick of a clock would pay a stat.
constexpr int64_t kRefreshCheckMilliseconds = 3000;

class CachedProfile {
public:
    CachedProfile(std::string folderPath, std::string fileName);

    const ProfileText& Text() const { return text; }

    bool Set(std::string_view section, std::string_view key, std::string_view value);
    void RemoveKey(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);

    // Writes the pending changes, or picks up another process's changes when
    // there are none. A failure keeps the changes for the next sync, and so
    // does a lock that another process holds, until the patience is over.
    // NeverWait returns at once; Final, for the end of a run, waits for
    // the lock at most the patience.
    // True when it took in another process's change.
    enum class SyncMode { NeverWait, Final };
    bool Sync(SyncMode mode);
    // Only takes in another process's change (true when there was one),
    // for a reader that never writes; it looks at the file at every call.
    bool Refresh();

    // When a save that waits for the lock is next tried; -1 for none.
    int64_t RetryDeadline() const;

private:
    struct PendingChange {
        enum class Kind { Set, RemoveKey, RemoveSection };
        Kind kind;
        std::string section;
        std::string key;
        std::string value;
    };

    void AddPending(PendingChange change);
    void ApplyPending(ProfileText& target) const;
    bool RefreshIfChanged();
    bool Postpone();
    void WaitForLock(std::optional<FolderLock>& lock, const std::string& lockedFolder);
    DiskResult WritePending(const std::string& target);
    std::string Describe(const char* doing, const DiskResult& failure) const;
    void ReportOnce(const DiskResult& failure);

    std::string folder;
    std::string name;
    std::string path;
    ProfileText text;
    FileIdentity diskIdentity;
    std::vector<PendingChange> pending;
    std::string reportedFailure;
    int64_t lockBusySince = -1;  // platform time of the first try that found the lock busy
    int64_t retryAt = -1;
    int64_t lastLook = -1;  // platform time of the last read or stat of the file
};

// The cached file for a bare name in the profile folder, read on first use;
// null for a name that is not a bare file name.
CachedProfile* FindProfile(const char* fileName);

}  // namespace platform

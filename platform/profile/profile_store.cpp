// The profile cache: where bare names live, the cached files, their pending
// changes and the sync that takes them to the disk.
#include "platform/profile/profile_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/profile.h"
#include "platform/system.h"
#include "platform/system/machine.h"

namespace platform {
namespace {

struct Registry {
    std::string folderOverride;
    std::string folder;  // what ProfileFolder() last handed out
    std::unordered_map<std::string, std::unique_ptr<CachedProfile>> profiles;
    bool exitSyncRegistered = false;
    bool readOnly = false;
};

// One object, made before the exit handler is registered, so that it is
// still alive when the handler runs.
Registry& Profiles() {
    static Registry registry;
    return registry;
}

std::string CurrentFolder() {
    Registry& registry = Profiles();
    return registry.folderOverride.empty() ? DefaultProfileFolder() : registry.folderOverride;
}

// Only bare names: nothing that could reach outside the folder.
bool IsBareName(const char* fileName) {
    if (fileName == nullptr) return false;
    std::string_view name = fileName;
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

void RegisterExitSync() {
    Registry& registry = Profiles();
    if (registry.exitSyncRegistered) return;
    registry.exitSyncRegistered = true;
    std::atexit([] { FlushProfiles(); });
}

}  // namespace

CachedProfile::CachedProfile(std::string folderPath, std::string fileName)
    : folder(std::move(folderPath)), name(std::move(fileName)), path(folder + "/" + name) {
    std::string bytes;
    // An unreadable file reads as empty here; a write refuses to replace it
    // until it can be read. Something that is not a file at all (a FIFO, a
    // device) is said at once, as a run that only reads would not say it.
    DiskResult read = ReadWholeFile(path, bytes, diskIdentity);
    if (!read && read.reason != nullptr) {
        reportedFailure = Describe("cannot read ", read);
        std::fprintf(stderr, "%s: %s\n", machine::ProgramName(), reportedFailure.c_str());
    }
    text = ProfileText::Parse(bytes);
    lastLook = NowMilliseconds();
}

bool CachedProfile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!text.Set(section, key, value)) return false;
    AddPending({PendingChange::Kind::Set, std::string(section), std::string(key), std::string(value)});
    return true;
}

void CachedProfile::RemoveKey(std::string_view section, std::string_view key) {
    text.RemoveKey(section, key);
    AddPending({PendingChange::Kind::RemoveKey, std::string(section), std::string(key), {}});
}

void CachedProfile::RemoveSection(std::string_view section) {
    text.RemoveSection(section);
    AddPending({PendingChange::Kind::RemoveSection, std::string(section), {}, {}});
}

// Keeps the list short when a program writes the same keys again and again
// between two syncs, without changing what a replay of it gives.
void CachedProfile::AddPending(PendingChange change) {
    RegisterExitSync();
    using Kind = PendingChange::Kind;
    if (change.kind == Kind::RemoveSection) {
        std::erase_if(pending,
                      [&](const PendingChange& earlier) { return SameProfileName(earlier.section, change.section); });
    } else if (change.kind == Kind::Set) {
        for (auto earlier = pending.rbegin(); earlier != pending.rend(); ++earlier) {
            if (!SameProfileName(earlier->section, change.section)) continue;
            if (earlier->kind == Kind::RemoveSection) break;
            if (!SameProfileName(earlier->key, change.key)) continue;
            if (earlier->kind != Kind::Set) break;
            earlier->value = std::move(change.value);
            return;
        }
    }
    pending.push_back(std::move(change));
}

void CachedProfile::ApplyPending(ProfileText& target) const {
    for (const PendingChange& change : pending) {
        switch (change.kind) {
            case PendingChange::Kind::Set: target.Set(change.section, change.key, change.value); break;
            case PendingChange::Kind::RemoveKey: target.RemoveKey(change.section, change.key); break;
            case PendingChange::Kind::RemoveSection: target.RemoveSection(change.section); break;
        }
    }
}

bool CachedProfile::Sync(SyncMode mode) {
    if (pending.empty()) return RefreshIfChanged();
    if (mode == SyncMode::NeverWait && retryAt >= 0 && NowMilliseconds() < retryAt) return false;
    std::string target;
    DiskResult result = CreateFolders(folder);
    if (result) result = ResolveTarget(path, target);
    if (result) {
        std::optional<FolderLock> lock;
        lock.emplace(FolderOf(target));
        if (mode == SyncMode::Final) WaitForLock(lock, FolderOf(target));
        bool busy = lock->Taken() == FolderLock::State::Busy;
        if (busy && mode == SyncMode::NeverWait && Postpone()) return false;
        result = WritePending(target);
    }
    lockBusySince = -1;
    retryAt = -1;
    if (result) {
        pending.clear();
        reportedFailure.clear();
    } else {
        ReportOnce(result);
    }
    return false;
}

// A reader that only follows the file (a status line once a second) looks
// at every call: it has no tick to spare the look for.
bool CachedProfile::Refresh() {
    lastLook = -1;
    return pending.empty() && RefreshIfChanged();
}

// Another process holds the lock: the save is tried again at a later sync,
// and once the lock has been busy for the whole patience it is written
// without it. The rename still keeps the file whole; only a merge with what
// the holder writes meanwhile can be missed.
bool CachedProfile::Postpone() {
    int64_t now = NowMilliseconds();
    if (lockBusySince < 0) lockBusySince = now;
    if (now - lockBusySince >= kLockPatienceMilliseconds) return false;
    retryAt = now + kLockRetryMilliseconds;
    return true;
}

// At the end of a run no later sync will come: wait here, in real time, at
// most the patience for the lock to come free.
void CachedProfile::WaitForLock(std::optional<FolderLock>& lock, const std::string& lockedFolder) {
    for (int64_t waited = 0; lock->Taken() == FolderLock::State::Busy && waited < kLockPatienceMilliseconds;
         waited += kLockRetryMilliseconds / 5) {
        usleep(static_cast<useconds_t>(kLockRetryMilliseconds / 5 * 1000));
        lock.emplace(lockedFolder);
    }
}

int64_t CachedProfile::RetryDeadline() const { return pending.empty() ? -1 : retryAt; }

// A time source set back (a test's virtual clock, the real one corrected)
// looks at once.
bool CachedProfile::RefreshIfChanged() {
    int64_t now = NowMilliseconds();
    if (lastLook >= 0 && now >= lastLook && now - lastLook < kRefreshCheckMilliseconds) return false;
    lastLook = now;
    if (StatFile(path) == diskIdentity) return false;
    std::string bytes;
    FileIdentity identity;
    if (!ReadWholeFile(path, bytes, identity)) return false;
    text = ProfileText::Parse(bytes);
    diskIdentity = identity;
    return true;
}

DiskResult CachedProfile::WritePending(const std::string& target) {
    if (StatFile(path) != diskIdentity) {
        std::string bytes;
        FileIdentity identity;
        if (DiskResult read = ReadWholeFile(path, bytes, identity); !read) return read;
        ProfileText fresh = ProfileText::Parse(bytes);
        ApplyPending(fresh);
        text = std::move(fresh);
        diskIdentity = identity;
    }
    std::string bytes = text.Serialise();
    // Removing from a file that was never there leaves it not there.
    if (!diskIdentity.exists && bytes.empty()) return {};
    FileIdentity written;
    if (DiskResult replaced = ReplaceFile(target, bytes, written); !replaced) return replaced;
    diskIdentity = written;
    return {};
}

std::string CachedProfile::Describe(const char* doing, const DiskResult& failure) const {
    std::string message = doing + path + ": ";
    if (failure.reason != nullptr) return message + failure.reason;
    return message + failure.action + ": " + std::strerror(failure.error);
}

// Every sync retries, but the same failure is told only once; a save refused
// for what the first read already said is not told again.
void CachedProfile::ReportOnce(const DiskResult& failure) {
    std::string message = Describe("cannot save ", failure);
    if (message == reportedFailure ||
        (failure.reason != nullptr && reportedFailure == Describe("cannot read ", failure)))
        return;
    reportedFailure = message;
    std::fprintf(stderr, "%s: %s\n", machine::ProgramName(), message.c_str());
}

CachedProfile* FindProfile(const char* fileName) {
    if (!IsBareName(fileName)) return nullptr;
    std::string folder = CurrentFolder();
    if (folder.empty()) return nullptr;
    std::string path = folder + "/" + fileName;
    auto& profiles = Profiles().profiles;
    auto found = profiles.find(path);
    if (found == profiles.end()) {
        auto profile = std::make_unique<CachedProfile>(std::move(folder), fileName);
        found = profiles.emplace(std::move(path), std::move(profile)).first;
    }
    return found->second.get();
}

void SetProfileFolder(const char* folder) { Profiles().folderOverride = folder != nullptr ? folder : ""; }

const char* ProfileFolder() {
    Registry& registry = Profiles();
    registry.folder = CurrentFolder();
    return registry.folder.c_str();
}

bool SyncProfiles() {
    bool changed = false;
    for (auto& [path, profile] : Profiles().profiles) {
        bool refreshed = Profiles().readOnly ? profile->Refresh() : profile->Sync(CachedProfile::SyncMode::NeverWait);
        changed = refreshed || changed;
    }
    return changed;
}

void FlushProfiles() {
    if (Profiles().readOnly) return;
    for (auto& [path, profile] : Profiles().profiles) profile->Sync(CachedProfile::SyncMode::Final);
}

int64_t ProfileRetryDeadline() {
    int64_t earliest = -1;
    for (auto& [path, profile] : Profiles().profiles) {
        int64_t deadline = profile->RetryDeadline();
        if (deadline >= 0 && (earliest < 0 || deadline < earliest)) earliest = deadline;
    }
    return earliest;
}

void SetProfilesReadOnly(bool readOnly) { Profiles().readOnly = readOnly; }

void DiscardProfiles() { Profiles().profiles.clear(); }

}  // namespace platform

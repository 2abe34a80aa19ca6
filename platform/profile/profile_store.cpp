// The profile cache: where bare names live, the cached files, their pending
// changes and the sync that takes them to the disk.
#include "platform/profile/profile_store.h"

#include <pwd.h>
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

std::string DefaultFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Relative values are meaningless to the XDG layout and are ignored.
    if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/devezar";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') return {};
    return std::string(home) + "/.config/devezar";
}

std::string CurrentFolder() {
    Registry& registry = Profiles();
    return registry.folderOverride.empty() ? DefaultFolder() : registry.folderOverride;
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

CachedProfile::CachedProfile(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)), path_(folder_ + "/" + name_) {
    std::string bytes;
    // An unreadable file reads as empty here; a write refuses to replace it
    // until it can be read.
    ReadWholeFile(path_, bytes, diskIdentity_);
    text_ = ProfileText::Parse(bytes);
    lastLook_ = NowMilliseconds();
}

bool CachedProfile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!text_.Set(section, key, value)) return false;
    AddPending({PendingChange::Kind::kSet, std::string(section), std::string(key),
                std::string(value)});
    return true;
}

void CachedProfile::RemoveKey(std::string_view section, std::string_view key) {
    text_.RemoveKey(section, key);
    AddPending({PendingChange::Kind::kRemoveKey, std::string(section), std::string(key), {}});
}

void CachedProfile::RemoveSection(std::string_view section) {
    text_.RemoveSection(section);
    AddPending({PendingChange::Kind::kRemoveSection, std::string(section), {}, {}});
}

// Keeps the list short when a program writes the same keys again and again
// between two syncs, without changing what a replay of it gives.
void CachedProfile::AddPending(PendingChange change) {
    RegisterExitSync();
    using Kind = PendingChange::Kind;
    if (change.kind == Kind::kRemoveSection) {
        std::erase_if(pending_, [&](const PendingChange& earlier) {
            return SameProfileName(earlier.section, change.section);
        });
    } else if (change.kind == Kind::kSet) {
        for (auto earlier = pending_.rbegin(); earlier != pending_.rend(); ++earlier) {
            if (!SameProfileName(earlier->section, change.section)) continue;
            if (earlier->kind == Kind::kRemoveSection) break;
            if (!SameProfileName(earlier->key, change.key)) continue;
            if (earlier->kind != Kind::kSet) break;
            earlier->value = std::move(change.value);
            return;
        }
    }
    pending_.push_back(std::move(change));
}

void CachedProfile::ApplyPending(ProfileText& text) const {
    for (const PendingChange& change : pending_) {
        switch (change.kind) {
            case PendingChange::Kind::kSet:
                text.Set(change.section, change.key, change.value);
                break;
            case PendingChange::Kind::kRemoveKey:
                text.RemoveKey(change.section, change.key);
                break;
            case PendingChange::Kind::kRemoveSection:
                text.RemoveSection(change.section);
                break;
        }
    }
}

bool CachedProfile::Sync(SyncMode mode) {
    if (pending_.empty()) return RefreshIfChanged();
    if (mode == SyncMode::kNeverWait && retryAt_ >= 0 && NowMilliseconds() < retryAt_) return false;
    std::string target;
    DiskResult result = CreateFolders(folder_);
    if (result) result = ResolveTarget(path_, target);
    if (result) {
        std::optional<FolderLock> lock;
        lock.emplace(FolderOf(target));
        if (mode == SyncMode::kFinal) WaitForLock(lock, FolderOf(target));
        bool busy = lock->Taken() == FolderLock::State::kBusy;
        if (busy && mode == SyncMode::kNeverWait && Postpone()) return false;
        result = WritePending(target);
    }
    lockBusySince_ = -1;
    retryAt_ = -1;
    if (result) {
        pending_.clear();
        reportedFailure_.clear();
    } else {
        ReportOnce(result);
    }
    return false;
}

// A reader that only follows the file (a status line once a second) looks
// at every call: it has no tick to spare the look for.
bool CachedProfile::Refresh() {
    lastLook_ = -1;
    return pending_.empty() && RefreshIfChanged();
}

// Another process holds the lock: the save is tried again at a later sync,
// and once the lock has been busy for the whole patience it is written
// without it. The rename still keeps the file whole; only a merge with what
// the holder writes meanwhile can be missed.
bool CachedProfile::Postpone() {
    int64_t now = NowMilliseconds();
    if (lockBusySince_ < 0) lockBusySince_ = now;
    if (now - lockBusySince_ >= kLockPatienceMilliseconds) return false;
    retryAt_ = now + kLockRetryMilliseconds;
    return true;
}

// At the end of a run no later sync will come: wait here, in real time, at
// most the patience for the lock to come free.
void CachedProfile::WaitForLock(std::optional<FolderLock>& lock, const std::string& folder) {
    for (int64_t waited = 0; lock->Taken() == FolderLock::State::kBusy &&
                             waited < kLockPatienceMilliseconds;
         waited += kLockRetryMilliseconds / 5) {
        usleep(static_cast<useconds_t>(kLockRetryMilliseconds / 5 * 1000));
        lock.emplace(folder);
    }
}

int64_t CachedProfile::RetryDeadline() const { return pending_.empty() ? -1 : retryAt_; }

// A time source set back (a test's virtual clock, the real one corrected)
// looks at once.
bool CachedProfile::RefreshIfChanged() {
    int64_t now = NowMilliseconds();
    if (lastLook_ >= 0 && now >= lastLook_ && now - lastLook_ < kRefreshCheckMilliseconds) return false;
    lastLook_ = now;
    if (StatFile(path_) == diskIdentity_) return false;
    std::string bytes;
    FileIdentity identity;
    if (!ReadWholeFile(path_, bytes, identity)) return false;
    text_ = ProfileText::Parse(bytes);
    diskIdentity_ = identity;
    return true;
}

DiskResult CachedProfile::WritePending(const std::string& target) {
    if (StatFile(path_) != diskIdentity_) {
        std::string bytes;
        FileIdentity identity;
        if (DiskResult read = ReadWholeFile(path_, bytes, identity); !read) return read;
        ProfileText fresh = ProfileText::Parse(bytes);
        ApplyPending(fresh);
        text_ = std::move(fresh);
        diskIdentity_ = identity;
    }
    std::string bytes = text_.Serialise();
    // Removing from a file that was never there leaves it not there.
    if (!diskIdentity_.exists && bytes.empty()) return {};
    FileIdentity written;
    if (DiskResult replaced = ReplaceFile(target, bytes, written); !replaced) return replaced;
    diskIdentity_ = written;
    return {};
}

// Every sync retries, but the same failure is told only once.
void CachedProfile::ReportOnce(const DiskResult& failure) {
    std::string message = "cannot save " + path_ + ": ";
    if (failure.reason != nullptr) {
        message += failure.reason;
    } else {
        message += std::string(failure.action) + ": " + std::strerror(failure.error);
    }
    if (message == reportedFailure_) return;
    reportedFailure_ = message;
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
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

void SetProfileFolder(const char* folder) {
    Profiles().folderOverride = folder != nullptr ? folder : "";
}

const char* ProfileFolder() {
    Registry& registry = Profiles();
    registry.folder = CurrentFolder();
    return registry.folder.c_str();
}

bool SyncProfiles() {
    bool changed = false;
    for (auto& [path, profile] : Profiles().profiles) {
        bool refreshed = Profiles().readOnly ? profile->Refresh() : profile->Sync(CachedProfile::SyncMode::kNeverWait);
        changed = refreshed || changed;
    }
    return changed;
}

void FlushProfiles() {
    if (Profiles().readOnly) return;
    for (auto& [path, profile] : Profiles().profiles) profile->Sync(CachedProfile::SyncMode::kFinal);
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

// The cache of profile files between the classic calls and the disk. Each
// file is read once, on its first use, and answers every read from memory
// after that. Changes are made in memory at once and also kept as a list of
// pending changes; a sync writes them out under the lock, replaying them onto
// a fresh read when another process changed the file meanwhile, so that its
// keys survive ours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_disk.h"
#include "platform/profile/profile_text.h"

namespace platform {

class CachedProfile {
public:
    CachedProfile(std::string folder, std::string name);

    const ProfileText& Text() const { return text_; }

    bool Set(std::string_view section, std::string_view key, std::string_view value);
    void RemoveKey(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);

    // Writes the pending changes, or picks up another process's changes when
    // there are none (then true). A failure keeps the changes for the next sync.
    bool Sync();

private:
    struct PendingChange {
        enum class Kind { kSet, kRemoveKey, kRemoveSection };
        Kind kind;
        std::string section;
        std::string key;
        std::string value;
    };

    void AddPending(PendingChange change);
    void ApplyPending(ProfileText& text) const;
    bool RefreshIfChanged();
    DiskResult WritePending();
    void ReportOnce(const DiskResult& failure);

    std::string folder_;
    std::string name_;
    std::string path_;
    ProfileText text_;
    FileIdentity diskIdentity_;
    std::vector<PendingChange> pending_;
    std::string reportedFailure_;
};

// The cached file for a bare name in the profile folder, read on first use;
// null for a name that is not a bare file name.
CachedProfile* FindProfile(const char* fileName);

}  // namespace platform

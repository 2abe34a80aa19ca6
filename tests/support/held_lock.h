// The lock a save of the settings takes, held by the test as another clock
// in the middle of its own save would hold it.
#pragma once

#include <string>

#ifdef _WIN32
#include <optional>

#include "platform/profile/profile_disk.h"

namespace testing_support {

// Windows locks a handle, not a process: the service's own lock, taken here
// on a handle of the test's, keeps the clock's save out as another process's
// would.
class HeldLock {
public:
    explicit HeldLock(const std::string& folder) : lock_(std::in_place, folder) {
        if (lock_->Taken() != platform::FolderLock::State::Held) lock_.reset();
    }
    bool Held() const { return lock_.has_value(); }
    void Release() { lock_.reset(); }

private:
    std::optional<platform::FolderLock> lock_;
};

}  // namespace testing_support
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testing_support {

class HeldLock {
public:
    explicit HeldLock(const std::string& folder)
        : descriptor_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (descriptor_ >= 0 && flock(descriptor_, LOCK_EX) != 0) Release();
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool Held() const { return descriptor_ >= 0; }
    void Release() {
        if (descriptor_ >= 0) close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

}  // namespace testing_support
#endif

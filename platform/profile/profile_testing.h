// A seam for tests of failed writes: running as root, a test cannot make a
// folder read-only, and a full disk cannot be had on demand.
#pragma once

#include <cstddef>

namespace platform {

// From now on every temporary profile file fails to be written with `error`
// (an errno value such as ENOSPC) once `bytes` bytes of it are written,
// until ClearProfileWriteFault().
void SetProfileWriteFault(size_t bytes, int error);
void ClearProfileWriteFault();

}  // namespace platform

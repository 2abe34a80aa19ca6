// The machine figures behind the classic system queries: version, free
// memory, free disk space and free resources. Each query is cheap enough to be
// asked once a second and allocates nothing.
#include "platform/system.h"
#include "platform/system/machine.h"

namespace platform {
namespace {

constexpr DWORD kVersion310 = 0x0A03;  // minor 10 in the high byte, major 3 in the low
DWORD reportedVersion = 0;

int64_t fixedFreeMemory = kRealFigure;
MemoryQuery memoryQuery = nullptr;
DiskQuery diskQuery = nullptr;

ResourceReporter freeUserReporter = nullptr;
ResourceReporter freeGdiReporter = nullptr;

}  // namespace

void SetReportedVersionForTesting(DWORD version) { reportedVersion = version; }

void SetFreeMemoryForTesting(int64_t bytes) { fixedFreeMemory = bytes; }

void SetFreeMemoryQueryForTesting(MemoryQuery query) { memoryQuery = query; }

void SetDiskQueryForTesting(DiskQuery query) { diskQuery = query; }

void SetResourceReporters(ResourceReporter freeUserPercent, ResourceReporter freeGdiPercent) {
    freeUserReporter = freeUserPercent;
    freeGdiReporter = freeGdiPercent;
}

}  // namespace platform

DWORD GetVersion() { return platform::reportedVersion != 0 ? platform::reportedVersion : platform::kVersion310; }

int64_t GetFreeSpace(UINT /*flag*/) {
    if (platform::fixedFreeMemory != platform::kRealFigure) return platform::fixedFreeMemory;
    if (platform::memoryQuery != nullptr) return platform::memoryQuery();
    return platform::machine::FreeMemoryBytes();
}

UINT GetFreeSystemResources(UINT kind) {
    UINT user = platform::freeUserReporter ? platform::freeUserReporter() : 100;
    UINT gdi = platform::freeGdiReporter ? platform::freeGdiReporter() : 100;
    switch (kind) {
        case GFSR_GDIRESOURCES: return gdi;
        case GFSR_USERRESOURCES: return user;
        default: return user < gdi ? user : gdi;
    }
}

BOOL GetDiskFreeSpace(uint16_t drive, DiskFreeSpace* space) {
    if (platform::diskQuery != nullptr) return platform::diskQuery(drive, space);
    if (space == nullptr) return FALSE;
    uint64_t unit = 0, free = 0, total = 0;
    if (!platform::machine::DiskSpace(drive, unit, free, total)) return FALSE;
    space->sectorsPerCluster = 1;
    space->bytesPerSector = unit;
    space->freeClusters = free;
    space->totalClusters = total;
    return TRUE;
}

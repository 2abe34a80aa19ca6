// The machine figures behind the classic system queries: version, free
// memory, free disk space and free resources. Each query is cheap enough to be
// asked once a second and allocates nothing.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/system.h"

namespace platform {
namespace {

constexpr DWORD kVersion310 = 0x0A03;  // minor 10 in the high byte, major 3 in the low
DWORD reportedVersion = 0;

int64_t fixedFreeMemory = kRealFigure;
DiskQuery diskQuery = nullptr;

ResourceReporter freeUserReporter = nullptr;
ResourceReporter freeGdiReporter = nullptr;

}  // namespace

void SetReportedVersionForTesting(DWORD version) { reportedVersion = version; }

void SetFreeMemoryForTesting(int64_t bytes) { fixedFreeMemory = bytes; }

void SetDiskQueryForTesting(DiskQuery query) { diskQuery = query; }

void SetResourceReporters(ResourceReporter freeUserPercent, ResourceReporter freeGdiPercent) {
    freeUserReporter = freeUserPercent;
    freeGdiReporter = freeGdiPercent;
}

}  // namespace platform

DWORD GetVersion() {
    return platform::reportedVersion != 0 ? platform::reportedVersion : platform::kVersion310;
}

namespace {

// /proc/meminfo stays open: reading it again from offset 0 is much cheaper
// than opening it for every expansion.
int meminfoFile = -2;

int64_t MemAvailableFromProc() {
    if (meminfoFile == -2) meminfoFile = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (meminfoFile < 0) return -1;
    char text[4096];
    ssize_t length = pread(meminfoFile, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = '\0';
    const char* line = std::strstr(text, "MemAvailable:");
    if (line == nullptr) return -1;
    line += std::strlen("MemAvailable:");
    while (*line == ' ' || *line == '\t') ++line;
    if (*line < '0' || *line > '9') return -1;
    int64_t kilobytes = 0;
    for (; *line >= '0' && *line <= '9'; ++line) kilobytes = kilobytes * 10 + (*line - '0');
    return kilobytes * 1024;
}

int64_t FreeRamFromSysinfo() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return -1;
    return static_cast<int64_t>(info.freeram) * info.mem_unit;
}

}  // namespace

int64_t GetFreeSpace(UINT /*flag*/) {
    if (platform::fixedFreeMemory != platform::kRealFigure) return platform::fixedFreeMemory;
    int64_t bytes = MemAvailableFromProc();
    return bytes >= 0 ? bytes : FreeRamFromSysinfo();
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

namespace {

// The folder that stands for a drive, or null for a drive that does not exist.
const char* DriveFolder(uint16_t drive) {
    if (drive == 0) return ".";
    if (drive > 26) return nullptr;
    char variable[] = "DEVEZAR_DRIVE_X";
    variable[sizeof variable - 2] = static_cast<char>('A' + drive - 1);
    const char* mapped = std::getenv(variable);
    if (mapped != nullptr && mapped[0] != '\0') return mapped;
    return drive == 3 ? "/" : nullptr;
}

}  // namespace

BOOL GetDiskFreeSpace(uint16_t drive, DiskFreeSpace* space) {
    if (platform::diskQuery != nullptr) return platform::diskQuery(drive, space);
    const char* folder = DriveFolder(drive);
    if (folder == nullptr || space == nullptr) return FALSE;
    struct statvfs figures {};
    if (statvfs(folder, &figures) != 0) return FALSE;
    space->sectorsPerCluster = 1;
    space->bytesPerSector = figures.f_frsize;
    space->freeClusters = figures.f_bavail;
    space->totalClusters = figures.f_blocks;
    return TRUE;
}

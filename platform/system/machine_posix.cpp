// The machine figures on Linux and other POSIX systems.
#include "platform/system/machine.h"

#include "platform/program_names.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
bool StopRequested();
bool WakeSignalWaiting();
}  // namespace platform

namespace platform::machine {
namespace {

// /proc/meminfo stays open: reading it again from offset 0 is much cheaper
// than opening it for every expansion.
int meminfoFile = -2;
size_t memAvailableLineAt = 0;

int64_t MemAvailableFromProc() {
    if (meminfoFile == -2) meminfoFile = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (meminfoFile < 0) return -1;
    char text[4096];
    ssize_t length = pread(meminfoFile, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = '\0';
    return MemAvailableBytes(text, static_cast<size_t>(length), memAvailableLineAt);
}

int64_t FreeRamFromSysinfo() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return -1;
    return static_cast<int64_t>(info.freeram) * info.mem_unit;
}

// The folder that stands for a drive, or null for a drive that does not
// exist: @ is the current folder, C the root, any letter X the folder that
// the program's variable DRIVE_X names.
const char* DriveFolder(unsigned drive) {
    if (drive == 0) return ".";
    if (drive > 26) return nullptr;
    char suffix[] = "DRIVE_X";
    suffix[sizeof suffix - 2] = static_cast<char>('A' + drive - 1);
    if (const char* mapped = ProgramVariable(suffix)) return mapped;
    return drive == 3 ? "/" : nullptr;
}

}  // namespace

int64_t MemAvailableBytes(const char* text, size_t length, size_t& lineAt) {
    static constexpr char kKey[] = "MemAvailable:";
    constexpr size_t kKeyLength = sizeof kKey - 1;
    const char* line = text + lineAt;
    bool sameLine = lineAt + kKeyLength <= length && std::memcmp(line, kKey, kKeyLength) == 0 &&
                    (lineAt == 0 || text[lineAt - 1] == '\n');
    if (!sameLine) {
        line = std::strstr(text, kKey);
        if (line == nullptr) return -1;
        lineAt = static_cast<size_t>(line - text);
    }
    line += kKeyLength;
    while (*line == ' ' || *line == '\t') ++line;
    if (*line < '0' || *line > '9') return -1;
    int64_t kilobytes = 0;
    for (; *line >= '0' && *line <= '9'; ++line) kilobytes = kilobytes * 10 + (*line - '0');
    return kilobytes * 1024;
}

int64_t RealMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SleepUntil(int64_t deadlineMilliseconds) {
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineMilliseconds / 1000);
    deadline.tv_nsec = static_cast<long>(deadlineMilliseconds % 1000) * 1000000;
    // Absolute on the real-time clock: a wait that a signal other than a stop
    // or a wake interrupted goes on to the same deadline.
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        if (StopRequested()) return false;
        if (WakeSignalWaiting()) return true;
    }
    return !StopRequested();
}

// localtime_r reads the time zone at its first call only. Every few seconds
// of the seconds asked for, what the zone comes from is looked at again: TZ,
// or without it the file behind the system's zone, whose stat shows a change
// (a laptop taken abroad) as cheaply as anything can; a clock left running
// for years follows it within those seconds. tzset is called only on a
// change, since with TZ unset it copies the file's name to the heap.
namespace {

constexpr uint64_t kZoneCheckSeconds = 10;
constexpr char kSystemZone[] = "/etc/localtime";

// What the zone was last read from: TZ's value (a longer one is told from
// another by its start), or without it the system's zone file.
struct ZoneFile {
    dev_t device = 0;
    ino_t inode = 0;
    time_t modified = 0;
    long modifiedNanoseconds = 0;
    off_t size = 0;

    bool operator==(const ZoneFile&) const = default;
};

bool zoneFromVariable = false;
char zoneVariable[128] = {};
ZoneFile zoneFile;
int64_t zoneCheckedAt = INT64_MIN;

bool ZoneChanged() {
    if (const char* variable = std::getenv("TZ")) {
        if (zoneFromVariable && std::strncmp(variable, zoneVariable, sizeof zoneVariable - 1) == 0) return false;
        zoneFromVariable = true;
        std::strncpy(zoneVariable, variable, sizeof zoneVariable - 1);
        return true;
    }
    ZoneFile file;
    struct stat status {};
    if (stat(kSystemZone, &status) == 0)
        file = ZoneFile{status.st_dev, status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_size};
    if (!zoneFromVariable && file == zoneFile) return false;
    zoneFromVariable = false;
    zoneFile = file;
    return true;
}

}  // namespace

namespace {

// The clock converts each second in turn, and within a minute the fields
// move on by the seconds alone while the zone keeps its offset. The last
// second converted, its fields, and the last second up to which that is
// known to hold (INT64_MIN: none).
int64_t lastSecond = INT64_MIN;
int64_t steadyUntil = INT64_MIN;
std::tm lastLocal{};

// One look at the last second of the minute of `local` (the fields of
// `second`): where its fields are these but for the seconds, the offset
// holds until then, as a zone does not change it and back within a minute.
int64_t SteadyUntil(int64_t second, const std::tm& local) {
    if (local.tm_sec >= 59) return INT64_MIN;
    std::time_t end = static_cast<std::time_t>(second + (59 - local.tm_sec));
    std::tm there{};
    bool same = localtime_r(&end, &there) != nullptr && there.tm_sec == 59 && there.tm_min == local.tm_min &&
                there.tm_hour == local.tm_hour && there.tm_yday == local.tm_yday && there.tm_year == local.tm_year &&
                there.tm_gmtoff == local.tm_gmtoff && there.tm_isdst == local.tm_isdst;
    return same ? static_cast<int64_t>(end) : INT64_MIN;
}

}  // namespace

void LocalTime(int64_t second, std::tm& local) {
    // Unsigned, the difference is large for a step back and for the first
    // call, and never overflows.
    if (static_cast<uint64_t>(second) - static_cast<uint64_t>(zoneCheckedAt) >= kZoneCheckSeconds) {
        zoneCheckedAt = second;
        if (ZoneChanged()) {
            tzset();
            steadyUntil = INT64_MIN;
        }
    }
    if (second > lastSecond && second <= steadyUntil) {
        lastLocal.tm_sec += static_cast<int>(second - lastSecond);
        lastSecond = second;
        local = lastLocal;
        return;
    }
    std::time_t calendarTime = static_cast<std::time_t>(second);
    steadyUntil = INT64_MIN;
    if (localtime_r(&calendarTime, &local) == nullptr) return;
    lastSecond = second;
    lastLocal = local;
    steadyUntil = SteadyUntil(second, local);
}

// The time left is taken in nanoseconds: poll's milliseconds would wake up
// to a millisecond after the second began.
bool WaitInputReadable(int64_t deadlineMilliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        int64_t left = 0;
        if (deadlineMilliseconds >= 0)
            left = deadlineMilliseconds * 1000000 - (static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec);
        if (left < 0) left = 0;
        timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        int ready = ppoll(&input, 1, &timeout, nullptr);
        if (ready > 0) return true;  // data, the end, or an error: a read tells which
        if (ready == 0 || errno != EINTR || StopRequested() || WakeSignalWaiting()) return false;
    }
}

int ReadInputNow(char* buffer, int size) {
    if (!WaitInputReadable(-1)) return 0;
    ssize_t bytes = read(STDIN_FILENO, buffer, static_cast<size_t>(size));
    if (bytes > 0) return static_cast<int>(bytes);
    if (bytes < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;
}

void ZoneAbbreviation(const std::tm& local, char* text, size_t size) {
    if (size == 0) return;
    const char* name = local.tm_zone != nullptr ? local.tm_zone : "";
    size_t length = strnlen(name, size - 1);
    std::memcpy(text, name, length);
    text[length] = '\0';
}

int64_t FreeMemoryBytes() {
    int64_t bytes = MemAvailableFromProc();
    return bytes >= 0 ? bytes : FreeRamFromSysinfo();
}

bool DiskSpace(unsigned drive, uint64_t& unitBytes, uint64_t& freeUnits, uint64_t& totalUnits) {
    const char* folder = DriveFolder(drive);
    if (folder == nullptr) return false;
    struct statvfs figures {};
    if (statvfs(folder, &figures) != 0) return false;
    unitBytes = figures.f_frsize;
    freeUnits = figures.f_bavail;
    totalUnits = figures.f_blocks;
    return true;
}

const char* ProgramName() { return program_invocation_short_name; }

}  // namespace platform::machine

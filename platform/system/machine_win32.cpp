// The machine figures on Windows: the system clock and a waitable timer,
// local time, GlobalMemoryStatusEx, GetDiskFreeSpaceEx by drive letter, and
// the console's Ctrl+C and close as stop requests.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/program_names.h"
#include "platform/system/machine.h"

namespace platform {
namespace {

volatile LONG stopRequested = 0;
HANDLE stopEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD /*event*/) {
    InterlockedExchange(&stopRequested, 1);
    if (stopEvent != nullptr) SetEvent(stopEvent);
    return TRUE;  // handled: the process ends on its own, at the next wait
}

}  // namespace

// A console's Ctrl+C, Ctrl+Break and close ask for a stop, as SIGINT and
// SIGTERM do elsewhere; a write to a closed pipe already fails without a
// signal here.
void CatchStopSignals() {
    if (stopEvent == nullptr) stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopRequested() { return stopRequested != 0; }

// A pipe whose reader closed its end: WriteFile fails with one of these
// (Wine says the pipe is not connected), which the C library turns into
// EINVAL.
bool WriteFailedForGoneReader() {
    DWORD error = GetLastError();
    return errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

namespace {

bool HasHandle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
    bool output = HasHandle(STD_OUTPUT_HANDLE), errors = HasHandle(STD_ERROR_HANDLE);
    if ((output && errors) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output && std::freopen("CONOUT$", "w", stdout) == nullptr) return;
    if (!errors) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace platform

namespace platform::machine {
namespace {

// FILETIME counts 100 ns from 1601; the epoch is this many of them later.
constexpr int64_t kEpochIn100ns = 116444736000000000LL;

HANDLE waitTimer = nullptr;

// The folder a drive stands for: any letter X can be pointed elsewhere with
// the program's variable DRIVE_X, else it is the drive's own root ("C:\"). Null for the
// current drive, which the query takes as no folder at all.
const wchar_t* DriveRoot(unsigned drive, wchar_t* root, size_t size) {
    if (drive == 0) return nullptr;
    char suffix[] = "DRIVE_X";
    suffix[sizeof suffix - 2] = static_cast<char>('A' + drive - 1);
    if (const char* mapped = ProgramVariable(suffix)) {
        if (MultiByteToWideChar(CP_UTF8, 0, mapped, -1, root, static_cast<int>(size)) > 0) return root;
    }
    root[0] = static_cast<wchar_t>(L'A' + drive - 1);
    root[1] = L':';
    root[2] = L'\\';
    root[3] = L'\0';
    return root;
}

}  // namespace

int64_t RealMilliseconds() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    int64_t ticks = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (ticks - kEpochIn100ns) / 10000;
}

// A waitable timer set to an absolute due time follows a step of the system
// clock, as an absolute sleep on the real-time clock does.
bool SleepUntil(int64_t deadlineMilliseconds) {
    if (waitTimer == nullptr) waitTimer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    LARGE_INTEGER due{};
    due.QuadPart = deadlineMilliseconds * 10000 + kEpochIn100ns;
    if (waitTimer == nullptr || !SetWaitableTimer(waitTimer, &due, 0, nullptr, nullptr, FALSE)) {
        int64_t left = deadlineMilliseconds - RealMilliseconds();
        if (left > 0) Sleep(static_cast<DWORD>(left));
        return !StopRequested();
    }
    HANDLE handles[2] = {waitTimer, stopEvent};
    WaitForMultipleObjects(stopEvent != nullptr ? 2 : 1, handles, FALSE, INFINITE);
    return !StopRequested();
}

namespace {

// The C runtime reads the time zone once, from TZ or else the system's
// setting. Every few seconds of the seconds asked for both are looked at
// again, and a change (a laptop taken abroad) is read in with _tzset.
constexpr uint64_t kZoneCheckSeconds = 10;

struct ZoneSource {
    bool fromVariable = false;
    char variable[128] = {};  // a longer TZ is told from another by its start
    TIME_ZONE_INFORMATION system{};
};

ZoneSource zoneSource;
int64_t zoneCheckedAt = INT64_MIN;

bool ZoneChanged() {
    ZoneSource source;
    if (const char* variable = std::getenv("TZ")) {
        source.fromVariable = true;
        std::strncpy(source.variable, variable, sizeof source.variable - 1);
    } else if (GetTimeZoneInformation(&source.system) == TIME_ZONE_ID_INVALID) {
        return false;
    }
    // Field by field: the record's padding is not part of what was read.
    if (source.fromVariable == zoneSource.fromVariable && std::strcmp(source.variable, zoneSource.variable) == 0 &&
        std::memcmp(&source.system, &zoneSource.system, sizeof source.system) == 0)
        return false;
    zoneSource = source;
    return true;
}

}  // namespace

void LocalTime(int64_t second, std::tm& local) {
    // Unsigned, the difference is large for a step back and for the first
    // call, and never overflows.
    if (static_cast<uint64_t>(second) - static_cast<uint64_t>(zoneCheckedAt) >= kZoneCheckSeconds) {
        zoneCheckedAt = second;
        if (ZoneChanged()) _tzset();
    }
    std::time_t calendarTime = static_cast<std::time_t>(second);
    if (localtime_s(&local, &calendarTime) != 0) local = std::tm{};
}

int64_t FreeMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return -1;
    return static_cast<int64_t>(status.ullAvailPhys);
}

bool DiskSpace(unsigned drive, uint64_t& unitBytes, uint64_t& freeUnits, uint64_t& totalUnits) {
    if (drive > 26) return false;
    wchar_t root[MAX_PATH];
    ULARGE_INTEGER available{}, total{};
    if (!GetDiskFreeSpaceExW(DriveRoot(drive, root, MAX_PATH), &available, &total, nullptr)) return false;
    unitBytes = 1;
    freeUnits = available.QuadPart;
    totalUnits = total.QuadPart;
    return true;
}

const char* ProgramName() {
    static char name[MAX_PATH] = "";
    if (name[0] != '\0') return name;
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return ProgramFolderName();
    const wchar_t* base = path;
    for (const wchar_t* at = path; *at != L'\0'; ++at)
        if (*at == L'\\' || *at == L'/') base = at + 1;
    if (WideCharToMultiByte(CP_UTF8, 0, base, -1, name, MAX_PATH, nullptr, nullptr) <= 0) return ProgramFolderName();
    if (char* dot = std::strrchr(name, '.'); dot != nullptr && _stricmp(dot, ".exe") == 0) *dot = '\0';
    return name;
}

}  // namespace platform::machine

// System services of the classic interface: the time, the version, free
// memory, free disk space, free resources and the feedback calls (beeps and
// the message box). The window system plugs its own figures and its real
// message box in later; until then these work without any display.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Broken-down local time, nine signed 16-bit fields in the classic order.
struct TimeFields {
    int16_t second;          // 0-59
    int16_t minute;          // 0-59
    int16_t hour;            // 0-23
    int16_t dayOfMonth;      // 1-31
    int16_t month;           // 0-11
    int16_t yearsSince1900;  // the year less 1900
    int16_t weekday;         // 0 = Sunday
    int16_t dayOfYear;       // 0-365
    int16_t isDst;           // daylight-saving flag
};

// Reads the time source and converts it to local time in the process's time
// zone. The result is one record that every call overwrites, as the classic
// time library keeps it.
TimeFields* ReadLocalTime();

// The low word holds the version: major in its low byte, minor in its high
// byte. We report 3.10.
DWORD GetVersion();

// Free memory of the machine in bytes, as a 64-bit figure (today's machines
// have far more than 4 GiB). The flag of the classic call is accepted and
// does not change the figure. -1 when it cannot be read.
int64_t GetFreeSpace(UINT flag);

constexpr UINT GFSR_SYSTEMRESOURCES = 0;
constexpr UINT GFSR_GDIRESOURCES = 1;
constexpr UINT GFSR_USERRESOURCES = 2;

// Percentage (0-100) of free slots in the window (kind 2) and GDI (kind 1)
// object tables; kind 0 is the smaller of the two.
UINT GetFreeSystemResources(UINT kind);

// Free space of a drive, as the disk services describe it: drive 0 is the
// current drive (the file system of the current directory), 1 is A:, 3 is C:
// (the root file system). Any letter X can be mapped to a folder with the
// environment variable PREFIX DRIVE_X (program_names.h). The counts are 64-bit.
struct DiskFreeSpace {
    uint64_t sectorsPerCluster;
    uint64_t freeClusters;
    uint64_t bytesPerSector;
    uint64_t totalClusters;
};
BOOL GetDiskFreeSpace(uint16_t drive, DiskFreeSpace* space);

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Sounds a beep of the given type (0 the default sound, 0x30 exclamation).
// Every beep is recorded; without a display it is silent.
void MessageBeep(UINT type);

// A modal box with `text`, `caption` and an OK button; returns the button
// pressed. Without a display it writes the caption and text as one line to
// standard error and answers as if OK were pressed.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

namespace platform {

// The one time source: the real clock, or a virtual one that tests set to
// any moment and advance. Milliseconds since the epoch.
int64_t NowMilliseconds();
void UseRealTime();
void UseVirtualTime(int64_t millisecondsSinceEpoch);
// Sets the virtual clock to a local date and time (month 1-12).
void SetVirtualLocalTime(int year, int month, int day, int hour, int minute, int second);
void AdvanceVirtualTime(int64_t milliseconds);
bool IsVirtualTime();

// Sleeps until the time source reads `deadlineMilliseconds`, in one wait of
// the real clock (a step of the clock moves the deadline with it), or until
// a stop or wake signal arrives; on the virtual clock it sets the clock to
// the deadline at once. False when a stop was asked for, before or during
// it; true at the deadline, or sooner when a wake signal waits to be taken.
bool WaitUntil(int64_t deadlineMilliseconds);

// For programs that end on request rather than on a window's close: SIGINT
// and SIGTERM ask for a stop instead of killing the process, and a write to
// a pipe whose reader is gone fails with EPIPE instead of raising SIGPIPE.
void CatchStopSignals();
bool StopRequested();

// After a write to a pipe or file failed: true when it failed because the
// pipe's reader went away, which a program that writes for a reader takes
// as its normal end. POSIX says EPIPE; Windows C libraries say EINVAL and
// leave the pipe's own fault in the system's last error.
bool WriteFailedForGoneReader();

// The signals that ask a running program for something short of a stop:
// SIGUSR1 for a fresh report at once (status bars send it), SIGHUP to read
// its configuration again. Once caught, each ends a wait early and is told
// once by TakeWakeSignal (the reload first, when both came). Windows has
// neither signal; there TakeWakeSignal always answers None.
enum class WakeSignal { None, Refresh, Reload };
void CatchWakeSignals();
WakeSignal TakeWakeSignal();
bool WakeSignalWaiting();

#ifdef _WIN32
// A program of the Windows subsystem starts without a console. Started from
// one, it writes there what it prints (help, version, a line for a bar);
// handles it was given (a pipe, a file) stay as they are.
void UseParentConsole();
#endif

// A record of each beep, for tests and the scripted user.
struct BeepRecord {
    UINT type;
    int64_t atMilliseconds;
};
constexpr int kBeepLogSize = 256;
// Beeps since start or the last ClearBeeps(); the log keeps the latest
// kBeepLogSize of them, the count goes on.
int BeepCount();
const BeepRecord* BeepAt(int index);  // 0 = oldest still kept; null when out of range
void ClearBeeps();

// The display driver (or a test) takes over the message box and the sound
// of beeps; a null function restores the built-in behaviour.
using MessageBoxHandler = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxHandler(MessageBoxHandler handler);
using BeepSounder = void (*)(UINT type);
void SetBeepSounder(BeepSounder sounder);

// The window system reports how full its tables are; without one both are
// empty and every resource figure is 100.
using ResourceReporter = UINT (*)();
void SetResourceReporters(ResourceReporter freeUserPercent, ResourceReporter freeGdiPercent);

// Lets a test report another version, e.g. 3.0 to turn off the resource
// variables. Zero restores 3.10.
void SetReportedVersionForTesting(DWORD version);

// Lets a test fix the machine figures: a free-memory figure (kRealFigure
// restores the machine's) or a query for it that the test can count, and a
// disk query (null restores the real one).
constexpr int64_t kRealFigure = INT64_MIN;
void SetFreeMemoryForTesting(int64_t bytes);
using MemoryQuery = int64_t (*)();
void SetFreeMemoryQueryForTesting(MemoryQuery query);
using DiskQuery = BOOL (*)(uint16_t drive, DiskFreeSpace* space);
void SetDiskQueryForTesting(DiskQuery query);

}  // namespace platform

// What the system services ask of the machine underneath: the real clock and
// a wait on it, local time, free memory, free disk space and the program's
// name. One file answers for each kind of machine (machine_posix.cpp,
// machine_win32.cpp), chosen by the build; this header names no type of
// either, so that the native headers stay inside their own file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace platform::machine {

// Milliseconds since the epoch on the real-time clock.
int64_t RealMilliseconds();

// Sleeps until the real-time clock reads the deadline, in one wait that a
// step of the clock moves with it. False as soon as a stop is asked for;
// true at the deadline, or sooner when a wake signal came.
bool SleepUntil(int64_t deadlineMilliseconds);

// The local time of a second since the epoch, in the process's time zone,
// which is looked at again every few seconds of the seconds asked for.
void LocalTime(int64_t second, std::tm& local);

// The abbreviation of the zone that LocalTime used for `local`, NUL-ended
// in `text` of `size` bytes (cut there); empty where the system names none.
void ZoneAbbreviation(const std::tm& local, char* text, size_t size);

// Whether standard input can be read (or has ended) before the real-time
// clock reads the deadline (-1: look without waiting); false at the
// deadline or at a stop. And a read of what is there without waiting, as
// ReadStandardInput answers. POSIX builds only.
bool WaitInputReadable(int64_t deadlineMilliseconds);
int ReadInputNow(char* buffer, int size);

// Free memory in bytes; -1 when it cannot be read.
int64_t FreeMemoryBytes();

// The "MemAvailable:" figure of a NUL-ended /proc/meminfo text of `length`
// bytes, in bytes; -1 without one. The kernel writes the same lines in the
// same order, so the line is looked for first where it began last time
// (`lineAt`, kept by the caller between reads): at a line's start there it
// is the first "MemAvailable:" of the text, as no line before it (MemTotal,
// MemFree) can hold the key. Anywhere else (a figure before it grew by a
// digit, another kernel) the whole text is searched and `lineAt` moves.
// POSIX builds only.
int64_t MemAvailableBytes(const char* text, size_t length, size_t& lineAt);

// The figures of a drive (0 the current one, 1 A:, 3 C:, up to 26), in
// units of `unitBytes`. False for a drive that does not exist or cannot be
// queried.
bool DiskSpace(unsigned drive, uint64_t& unitBytes, uint64_t& freeUnits, uint64_t& totalUnits);

// The name the program was started as, without its folder, for warnings.
const char* ProgramName();

}  // namespace platform::machine

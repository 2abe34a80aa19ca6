// The one time source of the platform and the local-time reading built on it.
// Timers, double-click timing and the format engine all read this clock, so a
// test that switches to virtual time controls every notion of "now" at once.
#include <ctime>

#include "platform/system.h"
#include "platform/system/machine.h"

namespace platform {
namespace {

bool virtualTime = false;
int64_t virtualMilliseconds = 0;

}  // namespace

int64_t NowMilliseconds() { return virtualTime ? virtualMilliseconds : machine::RealMilliseconds(); }

void UseRealTime() { virtualTime = false; }

void UseVirtualTime(int64_t millisecondsSinceEpoch) {
    virtualTime = true;
    virtualMilliseconds = millisecondsSinceEpoch;
}

void SetVirtualLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    UseVirtualTime(static_cast<int64_t>(std::mktime(&local)) * 1000);
}

void AdvanceVirtualTime(int64_t milliseconds) { virtualMilliseconds += milliseconds; }

bool IsVirtualTime() { return virtualTime; }

bool WaitUntil(int64_t deadlineMilliseconds) {
    if (StopRequested()) return false;
    if (WakeSignalWaiting()) return true;
    if (virtualTime) {
        if (deadlineMilliseconds > virtualMilliseconds) virtualMilliseconds = deadlineMilliseconds;
        return true;
    }
    return machine::SleepUntil(deadlineMilliseconds);
}

#ifdef _WIN32
int ReadStandardInput(char*, int) { return -1; }
bool WaitForStandardInput(int64_t deadlineMilliseconds) {
    WaitUntil(deadlineMilliseconds);
    return false;
}
#else
int ReadStandardInput(char* buffer, int size) { return size > 0 ? machine::ReadInputNow(buffer, size) : 0; }

bool WaitForStandardInput(int64_t deadlineMilliseconds) {
    if (StopRequested()) return false;
    if (virtualTime) {
        bool readable = machine::WaitInputReadable(-1);
        if (!readable && deadlineMilliseconds > virtualMilliseconds) virtualMilliseconds = deadlineMilliseconds;
        return readable;
    }
    int64_t realDeadline = machine::RealMilliseconds() + (deadlineMilliseconds - NowMilliseconds());
    return machine::WaitInputReadable(realDeadline);
}
#endif

}  // namespace platform

namespace {

// The record every reading overwrites, and the second it was last converted
// for: the clock reads the time several times a second, and converting the
// same second again would give the same fields.
TimeFields localTimeRecord;
TimeFields lastConverted;
platform::LocalZone lastZone;
int64_t lastConvertedSecond = INT64_MIN;

int64_t FloorDivide(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar
// (month 1-12), by the civil-calendar count of eras of 400 years.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    int64_t era = FloorDivide(year, 400);
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The local fields read as if they were UTC: less the real second, the
// zone's offset, whichever system gave the fields.
int64_t SecondsAsUtc(const std::tm& local) {
    int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return days * 86400 + int64_t{local.tm_hour} * 3600 + int64_t{local.tm_min} * 60 + local.tm_sec;
}

void Convert(int64_t second) {
    std::tm local{};
    platform::machine::LocalTime(second, local);
    lastConverted = TimeFields{
        static_cast<int16_t>(local.tm_sec),
        static_cast<int16_t>(local.tm_min),
        static_cast<int16_t>(local.tm_hour),
        static_cast<int16_t>(local.tm_mday),
        static_cast<int16_t>(local.tm_mon),
        static_cast<int16_t>(local.tm_year),
        static_cast<int16_t>(local.tm_wday),
        static_cast<int16_t>(local.tm_yday),
        static_cast<int16_t>(local.tm_isdst > 0 ? 1 : 0),
    };
    lastConvertedSecond = second;
    platform::machine::ZoneAbbreviation(local, lastZone.abbreviation, sizeof lastZone.abbreviation);
    lastZone.offsetSeconds = static_cast<int32_t>(SecondsAsUtc(local) - second);
}

}  // namespace

const platform::LocalZone& platform::ReadLocalZone() { return lastZone; }

TimeFields* ReadLocalTime() {
    int64_t second = FloorDivide(platform::NowMilliseconds(), 1000);
    if (second != lastConvertedSecond) Convert(second);
    localTimeRecord = lastConverted;
    return &localTimeRecord;
}

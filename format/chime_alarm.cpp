#include "format/chime_alarm.h"

#include "state/app_state.h"

namespace {

// The setup dialog offers up to two beeps. A larger count can only come
// from the file (Beep=-1 reads as 65535) and would ring for minutes; it rings
// two, and the stored value is left for the user's next save to replace.
constexpr unsigned kMostChimeBeeps = 2;

void SoundChime() {
    unsigned beeps = app.beepCount < kMostChimeBeeps ? app.beepCount : kMostChimeBeeps;
    for (unsigned beep = 0; beep < beeps; ++beep) MessageBeep(app.beepType);
}

// The counter counts expansions within the alarm minute; the 29th beep opens
// the box. Expansions nested inside the box find the counter at 30 or more
// and only beep; whatever they make of it, closing the box silences the alarm.
void RingAlarm() {
    MessageBeep(app.beepType);
    ++app.alarmCounter;
    if (app.alarmCounter == 30) {
        MessageBox(app.hwndClock, "Alarm !!!", "KEZ Time", MB_ICONINFORMATION);
        app.alarmCounter = 0;
    }
}

}  // namespace

void CheckChimeAndAlarm() {
    const TimeFields& now = *app.now;
    if (now.hour != app.lastHour) {
        SoundChime();
        app.lastHour = now.hour;
    }
    if (now.hour != app.alarmHour || now.minute != app.alarmMinute) {
        app.alarmCounter = 1;
    } else if (app.alarmCounter != 0) {
        RingAlarm();
    }
}

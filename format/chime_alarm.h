// The hourly chime and the daily alarm, decided at every expansion from the
// time the expansion has just read into `now`.
#pragma once

void CheckChimeAndAlarm();

#include <gtest/gtest.h>

#include "format/chime_alarm.h"
#include "tests/support/clock_fixture.h"

namespace {

class ChimeAlarmTest : public testing_support::ClockFixture {
protected:
    // Sets the clock to a time and expands once, as one paint of the clock would.
    static void TickAt(int hour, int minute, int second) {
        platform::SetVirtualLocalTime(1996, 4, 22, hour, minute, second);
        Expand("");
    }

    static void TickOneSecondLater() {
        platform::AdvanceVirtualTime(1000);
        Expand("");
    }

    static inline int boxesShown = 0;
    static int CountingBox(HWND, const char* text, const char* caption, UINT type) {
        ++boxesShown;
        EXPECT_STREQ(text, "Alarm !!!");
        EXPECT_STREQ(caption, "KEZ Time");
        EXPECT_EQ(type, MB_ICONINFORMATION);
        return IDOK;
    }

    void SetUp() override {
        ClockFixture::SetUp();
        boxesShown = 0;
        platform::SetMessageBoxHandler(CountingBox);
    }
};

TEST_F(ChimeAlarmTest, FirstExpansionChimesAndEachNewHourAgain) {
    app.beepCount = 2;
    app.beepType = 0x40;
    TickAt(9, 59, 58);
    EXPECT_EQ(platform::BeepCount(), 2);
    EXPECT_EQ(platform::BeepAt(0)->type, 0x40);
    TickOneSecondLater();
    EXPECT_EQ(platform::BeepCount(), 2);
    TickOneSecondLater();  // 10:00:00
    EXPECT_EQ(platform::BeepCount(), 4);
    TickAt(7, 30, 0);  // the clock was set back: a change of hour too
    EXPECT_EQ(platform::BeepCount(), 6);
}

// The setup dialog offers 0, 1 and 2 beeps; a stored count above that
// (a hand-edited file, or -1 read as 65535) rings 2 and stays as stored.
TEST_F(ChimeAlarmTest, StoredBeepCountAboveTwoChimesTwice) {
    const uint16_t counts[] = {3, 1000, 65535};
    for (uint16_t count : counts) {
        platform::ClearBeeps();
        app.lastHour = -1;
        app.beepCount = count;
        TickAt(9, 0, 0);
        EXPECT_EQ(platform::BeepCount(), 2) << count;
        EXPECT_EQ(app.beepCount, count);
    }
}

TEST_F(ChimeAlarmTest, NoChimeWithBeepCountZeroButTheAlarmStillBeeps) {
    app.beepCount = 0;
    app.alarmHour = 9;
    app.alarmMinute = 5;
    TickAt(9, 5, 0);
    EXPECT_EQ(app.lastHour, 9);
    EXPECT_EQ(platform::BeepCount(), 1);
}

TEST_F(ChimeAlarmTest, AlarmOnTheHourBeepsAfterTheChime) {
    app.beepCount = 2;
    app.alarmHour = 8;
    app.alarmMinute = 0;
    TickAt(7, 59, 59);
    platform::ClearBeeps();
    TickOneSecondLater();
    EXPECT_EQ(platform::BeepCount(), 3);
    EXPECT_EQ(app.alarmCounter, 2);
}

TEST_F(ChimeAlarmTest, DefaultAlarmHourNeverRings) {
    TickAt(0, 0, 0);
    platform::ClearBeeps();
    for (int second = 0; second < 3600; ++second) TickOneSecondLater();
    EXPECT_EQ(platform::BeepCount(), 1);  // the chime at 01:00
    EXPECT_EQ(app.alarmCounter, 1);
    EXPECT_EQ(boxesShown, 0);
}

TEST_F(ChimeAlarmTest, AlarmMinuteRings29TimesThenShowsTheBoxOnce) {
    app.alarmHour = 9;
    app.alarmMinute = 6;
    TickAt(9, 5, 59);
    platform::ClearBeeps();
    for (int second = 0; second < 60; ++second) {
        TickOneSecondLater();
        if (second == 27) {
            EXPECT_EQ(boxesShown, 0);
        }
    }
    EXPECT_EQ(platform::BeepCount(), 29);
    EXPECT_EQ(boxesShown, 1);
    EXPECT_EQ(app.alarmCounter, 0);
    TickOneSecondLater();  // 09:07:00
    EXPECT_EQ(app.alarmCounter, 1);
    EXPECT_EQ(platform::BeepCount(), 29);
}

TEST_F(ChimeAlarmTest, SilencedCounterStaysSilentUntilTheMinuteEnds) {
    app.alarmHour = 9;
    app.alarmMinute = 6;
    TickAt(9, 6, 0);
    TickOneSecondLater();
    platform::ClearBeeps();
    app.alarmCounter = 0;  // the user clicked the clock
    for (int second = 2; second < 60; ++second) TickOneSecondLater();
    EXPECT_EQ(platform::BeepCount(), 0);
    EXPECT_EQ(app.alarmCounter, 0);
    TickOneSecondLater();
    EXPECT_EQ(app.alarmCounter, 1);
    // The next day it rings again.
    platform::SetVirtualLocalTime(1996, 4, 23, 9, 6, 0);
    Expand("");
    EXPECT_EQ(platform::BeepCount(), 1);  // the same hour as before: no chime, one alarm beep
}

// The box is modal: the clock keeps painting under it. Here the box stays
// open for 45 seconds of ticks, past the end of the alarm minute.
TEST_F(ChimeAlarmTest, BoxLeftOpenLetsNestedTicksBeepUntilTheMinuteEnds) {
    static int nestedBeeps;
    static int countersSeen[64];
    nestedBeeps = 0;
    platform::SetMessageBoxHandler([](HWND, const char*, const char*, UINT) -> int {
        ++boxesShown;
        int before = platform::BeepCount();
        for (int tick = 0; tick < 45; ++tick) {
            platform::AdvanceVirtualTime(1000);
            Expand("");
            countersSeen[tick] = app.alarmCounter;
        }
        nestedBeeps = platform::BeepCount() - before;
        return IDOK;
    });
    app.alarmHour = 9;
    app.alarmMinute = 6;
    TickAt(9, 6, 0);
    for (int tick = 1; tick < 29; ++tick) TickOneSecondLater();  // 09:06:28, the 29th beep
    EXPECT_EQ(boxesShown, 1);
    // Box opened at 09:06:28; nested ticks 09:06:29 .. 09:06:59 beep (31 of them).
    EXPECT_EQ(nestedBeeps, 31);
    EXPECT_EQ(countersSeen[0], 31);
    EXPECT_EQ(countersSeen[31], 1);  // 09:07:00
    EXPECT_EQ(app.alarmCounter, 0);
    TickOneSecondLater();
    EXPECT_EQ(app.alarmCounter, 1);
}

// Each row: the counter before one expansion, whether the time is the alarm
// time, the beeps it sounds (the chime excluded) and the counter after.
TEST_F(ChimeAlarmTest, CounterTable) {
    struct Row {
        int before;
        bool alarmTime;
        int beeps;
        int after;
    };
    const Row rows[] = {
        {0, false, 0, 1},  {7, false, 0, 1},  {200, false, 0, 1},  {0, true, 0, 0},   {1, true, 1, 2},
        {28, true, 1, 29}, {30, true, 1, 31}, {254, true, 1, 255}, {255, true, 1, 0},
    };
    app.alarmHour = 9;
    app.alarmMinute = 5;
    for (const Row& row : rows) {
        app.lastHour = 9;  // no chime
        app.alarmCounter = static_cast<uint8_t>(row.before);
        platform::SetVirtualLocalTime(1996, 4, 22, 9, row.alarmTime ? 5 : 4, 30);
        platform::ClearBeeps();
        Expand("");
        EXPECT_EQ(platform::BeepCount(), row.beeps) << "counter before " << row.before;
        EXPECT_EQ(app.alarmCounter, row.after) << "counter before " << row.before;
    }
    EXPECT_EQ(boxesShown, 0);
    app.alarmCounter = 29;
    Expand("");
    EXPECT_EQ(boxesShown, 1);
    EXPECT_EQ(app.alarmCounter, 0);
}

}  // namespace

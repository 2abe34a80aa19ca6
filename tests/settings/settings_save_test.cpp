/*
 * Checks what SaveSettings puts in the settings file, and that LoadSettings and LoadNames read it
 * back. The tests set up app directly or through a load, save, and then look at the file's text or
 * ask the profile service for single keys. Where the keys must come from the disk, SyncProfiles
 * writes pending changes out before DiscardProfiles drops the cached copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "settings/names.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "tests/settings/settings_fixture.h"

namespace {

using SettingsSaveTest = SettingsFixture;

// The file after a first run and the first save, the window at 0 0.
constexpr const char* kFirstSaveListing = R"([Format7]
1=$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%
2=$M3 $d, $D3, $h2:$n2:$s2
3=$M3 $d, $D3 $a4, $h2:$n2:$s2
4=$M $d, $D, $h2:$n2:$s2
5=$M $d, $D $a4, $h2:$n2:$s2
6=$h2:$n2:$s2
7=$d2/$m2/$a2 $h2:$n2:$s2
8=$d2/$m2/$a2 $h2:$n2
9=$Kb Kb - $Sys% - $Gdi% - $Usr%

[KEZ-Time]
Position=0 0
Format7=1
Beep=1
Beep Type=0
Alarm Hour=24
Alarm Min=0
Top=1
Text Color=2
Back Color=12

[Months]
1=January
2=February
3=March
4=April
5=May
6=June
7=July
8=August
9=September
10=October
11=November
12=December

[Days]
1=Sunday
2=Monday
3=Tuesday
4=Wednesday
5=Thursday
6=Friday
7=Saturday
)";

// Drops lines holding nothing but spaces, tabs or carriage returns and ends each kept line with
// one LF, so a missing last line end makes no difference either.
std::string WithoutBlankLines(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos) kept += line + "\n";
    return kept;
}

TEST_F(SettingsSaveTest, FirstRunAndFirstSaveGiveTheFullListing) {
    // The folder is empty, so this is a first run, which also stores the default formats.
    LoadSettings();
    AppState expected;
    // A first run takes the first default format as the current one, so the expected state needs
    // it set by hand.
    std::strcpy(expected.currentFormat, DefaultFormats[0]);
    ExpectSettingsFields(expected);
    for (int i = 0; i < kMonthCount; ++i) EXPECT_STREQ(app.monthNames[i], expected.monthNames[i]);
    for (int i = 0; i < kDayCount; ++i) EXPECT_STREQ(app.dayNames[i], expected.dayNames[i]);

    SaveSettings();
    // Blank lines are ignored on both sides, but the order of sections and keys still has to
    // match.
    EXPECT_EQ(WithoutBlankLines(FileText()), WithoutBlankLines(kFirstSaveListing));
}

TEST_F(SettingsSaveTest, NoSelectedFormatWritesMinusOneAndKeepsOtherKeys) {
    WriteFile("[Format7]\n1=one\n10=tenth\n[Holidays]\n1=.1.\n");
    app.formatNumber = -1;
    std::strcpy(app.currentFormat, "$h2:$n2");
    SaveSettings();
    platform::SyncProfiles();
    platform::DiscardProfiles();
    EXPECT_EQ(Value(kMainSection, "Format7"), "-1");
    // The number is used as the key as it stands, so the current text is stored under -1 and the
    // numbered formats are not overwritten.
    EXPECT_EQ(Value(kFormatSection, "-1"), "$h2:$n2");
    EXPECT_EQ(Value(kFormatSection, "1"), "one");
    EXPECT_EQ(Value(kFormatSection, "10"), "tenth");
    EXPECT_EQ(Value(kHolidaysSection, "1"), ".1.");
}

// An empty selected-format key is a value (0), not a first run: the user's
// own formats stay through the start and the save that follows.
TEST_F(SettingsSaveTest, EmptyFormatNumberKeepsTheUsersFormats) {
    WriteFile("[KEZ-Time]\nFormat7=\n[Format7]\n1=my own $h\n2=second\n");
    LoadSettings();
    EXPECT_EQ(app.formatNumber, 0);
    // The number 0 has no key in the section, so the built-in text stays.
    EXPECT_STREQ(app.currentFormat, AppState{}.currentFormat);
    SaveSettings();
    platform::SyncProfiles();
    platform::DiscardProfiles();
    EXPECT_EQ(Value(kFormatSection, "1"), "my own $h");
    EXPECT_EQ(Value(kFormatSection, "2"), "second");
    EXPECT_EQ(Value(kFormatSection, "3"), "<absent>");
    EXPECT_EQ(Value(kMainSection, "Format7"), "0");
}

TEST_F(SettingsSaveTest, SavedSettingsLoadBackUnchanged) {
    app.posX = -20;
    app.posY = 300;
    app.textColorIndex = 15;
    app.backColorIndex = 0;
    app.formatNumber = 7;
    // The outer spaces and the two-byte accent must survive the round trip too.
    std::strcpy(app.currentFormat, "  $d2/$m2 \xC3\xA9 ");
    app.beepCount = 2;
    app.beepType = 3;
    app.alwaysOnTop = 0;
    app.alarmHour = 65535;
    app.alarmMinute = 59;
    const std::string month29(29, 'm');
    // 27 letters and a two-byte accent make 29 bytes, the most a name keeps, so the accent must
    // come back whole.
    const std::string day29 = std::string(27, 'd') + "\xC3\xA9";
    std::strcpy(app.monthNames[11], month29.c_str());
    std::strcpy(app.dayNames[0], day29.c_str());
    AppState saved = app;

    SaveSettings();
    std::string text = FileText();
    // Written unsigned, not as -1.
    EXPECT_NE(text.find("Alarm Hour=65535\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Position=-20 300\n"), std::string::npos) << text;

    platform::DiscardProfiles();
    // Puts the defaults back, so that the values compared below can only have come from the file.
    ResetAppState();
    LoadSettings();
    LoadNames();
    ExpectSettingsFields(saved);
    EXPECT_EQ(std::string(app.monthNames[11]), month29);
    EXPECT_EQ(std::string(app.dayNames[0]), day29);
    EXPECT_STREQ(app.monthNames[10], "November");
}

}  // namespace

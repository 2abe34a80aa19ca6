/*
 * Checks what LoadSettings makes of an ini file: the fields it sets in the global app, the format
 * texts it writes or leaves alone, and the background brush it creates. A table of cases pairs
 * file contents with the changes they should make to a default AppState, and one parameterised
 * test runs them. The separate tests cover what needs another starting state, a look at the file
 * afterwards, or a painted pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/surface.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "tests/settings/settings_fixture.h"

namespace {

using SettingsLoadTest = SettingsFixture;

// A main section's contents and how they change the initial fields. Each
// names a format number, so none of them is a first run.
struct MainSectionCase {
    const char* name;
    // Colours wrap into 0 to 15: 18 gives 2, -1 gives 15, and -30 gives 2 because -30 + 32 = 2.
    // The cut at nine characters turns 0000000175 into 000000017, and 17 - 16 = 1.
    std::string ini;
    // Receives a default AppState and changes just the fields the case should affect, so a field
    // it leaves out is expected to keep its default.
    void (*expect)(AppState& fields);
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const MainSectionCase& testCase, std::ostream* out) { *out << testCase.name; }

// Must stay above the table, whose initialiser reads it: globals of one source file that need code
// to run are set up in order of definition.
const std::string kFormat120(120, 'f');

// clang-format off
const MainSectionCase kMainSectionCases[] = {
    {"ColoursAreReducedIntoThePalette",
     "[KEZ-Time]\nFormat7=1\nText Color=18\nBack Color=-1\n",
     [](AppState& f) { f.textColorIndex = 2; f.backColorIndex = 15; }},
    {"ColourWithoutDigitsIsZero",
     "[KEZ-Time]\nFormat7=1\nText Color=abc\nBack Color=\t+7x\n",
     [](AppState& f) { f.textColorIndex = 0; f.backColorIndex = 7; }},
    {"EmptyColourKeepsTheDefault",
     "[KEZ-Time]\nFormat7=1\nText Color=\nBack Color=-30\n",
     [](AppState& f) { f.backColorIndex = 2; }},
    {"OverlongColourIsCutAtNineCharacters",
     "[KEZ-Time]\nFormat7=1\nText Color=0000000175\n",
     [](AppState& f) { f.textColorIndex = 1; }},
    {"PositionWithOneNumberSetsOnlyX",
     "[KEZ-Time]\nFormat7=1\nPosition=35\n",
     [](AppState& f) { f.posX = 35; }},
    {"PositionStopsAtTheFirstNonNumber",
     "[KEZ-Time]\nFormat7=1\nPosition=-5 x\n",
     [](AppState& f) { f.posX = -5; }},
    {"PositionWithTwoNumbers",
     "[KEZ-Time]\nFormat7=1\nPosition=640 -12\n",
     [](AppState& f) { f.posX = 640; f.posY = -12; }},
    {"EmptyIntegersReadAsZero",
     "[KEZ-Time]\nFormat7=1\nBeep=\nTop=\nAlarm Hour=\n",
     [](AppState& f) { f.beepCount = 0; f.alwaysOnTop = 0; f.alarmHour = 0; }},
    {"EmptyPositionChangesNothing",
     "[KEZ-Time]\nFormat7=1\nPosition=\n",
     [](AppState&) {}},
    {"IntegersAreTakenAsRead",
     "[KEZ-Time]\nFormat7=2\nBeep=2\nTop=0\nBeep Type=3\nAlarm Hour=-1\nAlarm Min=45\n"
     "[Format7]\n2=$h2\n",
     [](AppState& f) {
         f.formatNumber = 2; std::strcpy(f.currentFormat, "$h2");
         // The file's Alarm Hour=-1 comes back as 65535, its value in 16 unsigned bits (65536 -
         // 1); no range check turns it away.
         f.beepCount = 2; f.alwaysOnTop = 0; f.beepType = 3; f.alarmHour = 65535; f.alarmMinute = 45;
     }},
    {"LongFormatIsCutToItsBuffer",
     "[KEZ-Time]\nFormat7=3\n[Format7]\n3=" + kFormat120 + "\n",
     [](AppState& f) { f.formatNumber = 3; std::strcpy(f.currentFormat, std::string(99, 'f').c_str()); }},
    {"EmptySelectedFormatKeepsTheBuiltInOne",
     "[KEZ-Time]\nFormat7=3\n[Format7]\n3=\n",
     [](AppState& f) { f.formatNumber = 3; }},
    {"MinusOneSelectsTheKeyMinusOne",
     "[KEZ-Time]\nFormat7=-1\n[Format7]\n1=first\n-1=kept after a delete\n",
     [](AppState& f) { f.formatNumber = -1; std::strcpy(f.currentFormat, "kept after a delete"); }},
};
// clang-format on

class SettingsMainSection : public SettingsFixture, public testing::WithParamInterface<MainSectionCase> {};

TEST_P(SettingsMainSection, GivesTheFields) {
    WriteFile(GetParam().ini);
    LoadSettings();
    AppState expected;
    GetParam().expect(expected);
    ExpectSettingsFields(expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsMainSection, testing::ValuesIn(kMainSectionCases),
                         [](const testing::TestParamInfo<MainSectionCase>& caseInfo) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique within the suite.
                             return std::string(caseInfo.param.name);
                         });

TEST_F(SettingsLoadTest, AbsentIntegersKeepTheCurrentValues) {
    WriteFile("[KEZ-Time]\nFormat7=1\n");
    // These five values differ from the initial ones (1, 1, 0, 24 and 0), so a load that put
    // defaults in place of absent keys would fail.
    app.beepCount = 2;
    app.alwaysOnTop = 0;
    app.beepType = 4;
    app.alarmHour = 6;
    app.alarmMinute = 30;
    AppState expected = app;
    LoadSettings();
    ExpectSettingsFields(expected);
}

// Each number that scans sets its field; the rest keep what they held.
TEST_F(SettingsLoadTest, PositionKeepsTheFieldsThatDoNotScan) {
    struct Case {
        const char* value;
        int16_t x;
        int16_t y;
    };
    // The comma in 35,40 ends the scan after x, so y keeps 9. In x 40 the first number already
    // fails, so the 40 is not reached. Leading spaces and a tab between the numbers are accepted.
    const Case cases[] = {{"35", 35, 9}, {"35,40", 35, 9}, {"x 40", 7, 9}, {"", 7, 9}, {"  -3\t4", -3, 4}};
    for (const Case& c : cases) {
        WriteFile(std::string("[KEZ-Time]\nFormat7=1\nPosition=") + c.value + "\n");
        // Set again for each case, since the one before may have changed them, and 7 and 9 mark a
        // field left untouched.
        app.posX = 7;
        app.posY = 9;
        LoadSettings();
        EXPECT_EQ(app.posX, c.x) << c.value;
        EXPECT_EQ(app.posY, c.y) << c.value;
    }
}

TEST_F(SettingsLoadTest, SelectedFormatMissingWritesNoDefaults) {
    WriteFile("[KEZ-Time]\nFormat7=4\n[Format7]\n1=mine\n2=other\n");
    LoadSettings();
    EXPECT_EQ(app.formatNumber, 4);
    EXPECT_STREQ(app.currentFormat, AppState{}.currentFormat);
    EXPECT_EQ(Value(kFormatSection, "1"), "mine");
    // Keys 3 and 9 belong to the default list, so either one present would mean the defaults had
    // been written.
    EXPECT_EQ(Value(kFormatSection, "3"), "<absent>");
    EXPECT_EQ(Value(kFormatSection, "9"), "<absent>");
}

TEST_F(SettingsLoadTest, FormatSectionAbsentIsNotCreated) {
    const std::string ini = "[KEZ-Time]\nFormat7=1\n";
    WriteFile(ini);
    LoadSettings();
    EXPECT_STREQ(app.currentFormat, AppState{}.currentFormat);
    EXPECT_EQ(Value(kFormatSection, "1"), "<absent>");
    // FileText flushes the profile service first, so a pending write by the load would show up as
    // a difference here.
    EXPECT_EQ(FileText(), ini);
}

TEST_F(SettingsLoadTest, SentinelInTheFileIsAFirstRunAgain) {
    WriteFile("[KEZ-Time]\nFormat7=65013\n[Format7]\n1=mine\n5=other\n10=tenth\n");
    LoadSettings();
    EXPECT_EQ(app.formatNumber, 1);
    EXPECT_STREQ(app.currentFormat, DefaultFormats[0]);
    // The defaults go over keys 1 to 9, replacing mine and other; key 10 lies past the list and
    // survives.
    for (int i = 0; i < kDefaultFormatCount; ++i)
        EXPECT_EQ(Value(kFormatSection, std::to_string(i + 1).c_str()), DefaultFormats[i]) << i + 1;
    EXPECT_EQ(Value(kFormatSection, "10"), "tenth");
    // Only the main key is the sentinel's: it stays in the file until a save.
    EXPECT_EQ(Value(kMainSection, "Format7"), "65013");
}

TEST_F(SettingsLoadTest, BackBrushHasThePaletteColourRead) {
    WriteFile("[KEZ-Time]\nFormat7=1\nBack Color=20\n");
    LoadSettings();
    // Stops the test if there is no brush, as the fill below would then prove nothing about its
    // colour.
    ASSERT_NE(app.backBrush, HBRUSH{});

    platform::Surface surface;
    surface.Resize(4, 4);
    HDC dc = platform::AcquireDc(platform::DcTarget{&surface, 0, 0, RECT{0, 0, 4, 4}});
    ASSERT_NE(dc, HDC{});
    RECT all{0, 0, 4, 4};
    FillRect(dc, &all, app.backBrush);
    platform::ReleaseDcHandle(dc);
    // Back Color=20 wraps to 20 - 16 = 4, hence entry 4 of the palette.
    EXPECT_EQ(platform::ColorFromPixel(surface.Row(2)[2]), Palette16[4]);
}

TEST_F(SettingsLoadTest, SecondLoadReplacesTheBrushWithoutLeaking) {
    LoadSettings();
    // Counted after the first load, which has already made a brush. The second load makes another,
    // so the count stays level only if the old one is deleted.
    int objects = platform::GdiObjectsInUse();
    LoadSettings();
    EXPECT_NE(app.backBrush, HBRUSH{});
    EXPECT_EQ(platform::GdiObjectsInUse(), objects);
}

}  // namespace

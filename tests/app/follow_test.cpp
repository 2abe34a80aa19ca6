// The status-line mode in this process, on the virtual clock: what a line
// holds, how the bar protocol escapes it, and how the settings file is
// followed but never written. The real-time beat, the closed pipe and the
// signals are follow_run.py's, on the real binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/follow.h"
#include "format/expand_format.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "state/app_state.h"
#include "tests/support/temp_folder.h"

namespace {

// The rest of a block after its text, in the default colours: light grey
// on blue.
#define kBlockEnd "\",\"color\":\"#c0c0c0\",\"background\":\"#0000ff\",\"markup\":\"none\",\"name\":\"devezar\"}]"

// Each test gets its own settings folder, a virtual clock stopped at 09:05:07 on 22 April 1996,
// and a temporary file in place of standard output. Lines go out through Line and come back as
// text through Written.
class FollowTest : public testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        platform::DiscardProfiles();
        platform::SetProfileFolder(folder.path().c_str());
        platform::SetProfilesReadOnly(true);  // as RunFollow reads the settings
        platform::ClearBeeps();
        platform::SetVirtualLocalTime(1996, 4, 22, 9, 5, 7);
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
    }
    // The read-only switch and the virtual clock belong to the process, not to the fixture, so
    // they are put back for whatever test runs next.
    void TearDown() override {
        std::fclose(out);
        platform::DiscardProfiles();
        platform::SetProfilesReadOnly(false);
        platform::UseRealTime();
    }

    // As the clock saves: a new file renamed over the old one.
    void ReplaceSettings(const std::string& ini) {
        folder.Write("next.ini", ini);
        std::filesystem::rename(folder.File("next.ini"), folder.File(kSettingsFile));
    }

    // Everything written to `out` since the last call.
    std::string Written() {
        std::string text;
        // The stream stands at its end after a write, so its position is the end of the new text.
        // With "09:05:07\n" written first, end is 9 and the next call starts reading at 9.
        long end = std::ftell(out);
        std::fseek(out, read, SEEK_SET);
        for (int c; std::ftell(out) < end && (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
        read = end;
        // A stream open for update needs a seek between reading and writing, so the next line can
        // be written only after this one.
        std::fseek(out, end, SEEK_SET);
        return text;
    }

    // A null format takes the one selected in the settings; an empty string is a format of its own
    // and gives an empty line. A failed write is recorded, yet the text is still returned for
    // comparison.
    std::string Line(const char* format, bool json = false, bool first = true) {
        EXPECT_TRUE(WriteFollowLine(out, format, json, first));
        return Written();
    }

    testing_support::TempFolder folder;
    std::FILE* out = nullptr;
    long read = 0;
};

TEST_F(FollowTest, PlainLineIsTheExpansionWithoutItsSpacesAndWithoutLineBreaks) {
    EXPECT_EQ(Line("$h2:$n2:$s2"), "09:05:07\n");
    EXPECT_EQ(Line(""), "\n");
    EXPECT_EQ(Line("a\nb\rc"), "a b c\n");
}

// What reaches a bar's plain line is text and nothing else: every control
// character is a space, every byte that is not UTF-8 is U+FFFD, and the
// characters around them stay whole.
TEST_F(FollowTest, PlainLineReplacesControlCharactersAndStrayBytes) {
    struct PlainCase {
        const char* format;
        const char* line;
    };
    const PlainCase cases[] = {
        {"\x1b[31mred\x1b[0m", " [31mred [0m"},
        {"a\tb\x01"
         "c\x1f\x7f"
         "d",
         "a b c  d"},
        {"\xC2\x9B"
         "2J|\xC2\x85|\xC2\xA0",
         " 2J| |\xC2\xA0"},  // C1 controls; no-break space stays
        {"\xFF|\xC3|\xE2\x82|\xED\xA0\x80|\xC0\xAF",
         "\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const PlainCase& c : cases) EXPECT_EQ(Line(c.format), std::string(c.line) + "\n") << c.format;
}

TEST_F(FollowTest, JsonOpeningAndArraysFollowTheBarProtocol) {
    ASSERT_TRUE(WriteFollowOpening(out, true));
    EXPECT_EQ(Written(), "{\"version\":1,\"click_events\":true}\n[\n");
    EXPECT_EQ(Line("$h2:$n2", true, true), "[{\"full_text\":\"09:05" kBlockEnd "\n");
    EXPECT_EQ(Line("$h2:$n2", true, false), ",[{\"full_text\":\"09:05" kBlockEnd "\n");
    ASSERT_TRUE(WriteFollowOpening(out, false));
    EXPECT_EQ(Written(), "");
}

TEST_F(FollowTest, JsonEscapesQuotesBackslashesAndControlsAndKeepsUtf8) {
    struct Case {
        const char* format;
        const char* fullText;
    } cases[] = {
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\dos", "C:\\\\dos"},
        {"a\tb\nc\x01"
         "d\x1f",
         "a\\tb\\nc\\u0001d\\u001f"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x8c\x9a", "\xc3\xa9t\xc3\xa9 \xe2\x8c\x9a"},
        {"bad \xe9 byte \xc3", "bad \xef\xbf\xbd byte \xef\xbf\xbd"},
        {"%s %d $$", "%s %d $"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.format, true), std::string("[{\"full_text\":\"") + c.fullText + kBlockEnd "\n") << c.format;
    }
}

// The bar shows the clock as the settings colour it, and a change of the
// colours shows in the next line, as a change of the format does.
TEST_F(FollowTest, BlocksCarryTheColoursOfTheSettings) {
    ReplaceSettings("[KEZ-Time]\nText Color=14\nBack Color=1\n");
    LoadFollowedSettings("$h2");
    EXPECT_EQ(Line("$h2", true),
              "[{\"full_text\":\"09\",\"color\":\"#ff00ff\",\"background\":\"#000000\","
              "\"markup\":\"none\",\"name\":\"devezar\"}]\n");
    ReplaceSettings("[KEZ-Time]\nText Color=3\nBack Color=-5\n");  // read as the clock reads them
    platform::AdvanceVirtualTime(1000);
    EXPECT_EQ(Line("<b>$h2</b>", true),
              "[{\"full_text\":\"<b>09</b>\",\"color\":\"#808080\",\"background\":\"#008080\","
              "\"markup\":\"none\",\"name\":\"devezar\"}]\n");
    ReplaceSettings("[KEZ-Time]\n");
    platform::AdvanceVirtualTime(1000);
    EXPECT_EQ(Line("$h2", true), "[{\"full_text\":\"09" kBlockEnd "\n");
}

// The lines i3bar and swaybar send for a click, and what is no click.
TEST(BarClick, ReadsTheButtonAndThePointerOfAClickOnItsBlock) {
    struct ClickCase {
        const char* line;
        bool isClick;
        BarClick click;
    };
    const ClickCase cases[] = {
        {"[", false, {}},
        {"{\"name\":\"devezar\",\"button\":1,\"modifiers\":[],\"x\":1843,\"y\":10,\"relative_x\":31,"
         "\"relative_y\":8,\"output_x\":1843,\"output_y\":10,\"width\":114,\"height\":22}",
         true,
         {1, 1843, 10, 8, 22}},
        {",{\"name\":\"devezar\",\"button\":3,\"x\":5,\"y\":1070}", true, {3, 5, 1070, 0, 0}},
        {"[{\"button\":2,\"x\":-1,\"y\":2.5e1,\"instance\":\"a \\\"q\\\" b}\",\"modifiers\":[\"Mod4\",\"Shift\"]}",
         true,
         {2, -1, 2, 0, 0}},
        {" , { \"button\" : 4 , \"urgent\" : true , \"scale\" : null } ", true, {4, 0, 0, 0, 0}},
        {"{\"name\":\"clock\",\"button\":1}", false, {}},  // another program's block
        {"{\"name\":\"devezar\",\"x\":1}", false, {}},     // no button
        {"{\"button\":0}", false, {}},
        {"{\"button\":1234567}", false, {}},
        {"{\"button\":1", false, {}},  // cut short
        {"{\"button\":1}}", false, {}},
        {"{\"button\":1,}", false, {}},
        {"{\"button\":\"1\"}", false, {}},
        {"{\"button\":1,\"modifiers\":[\"]\"}", false, {}},
        {"{}", false, {}},
        {"", false, {}},
        {"button 1", false, {}},
    };
    for (const ClickCase& c : cases) {
        BarClick click;
        ASSERT_EQ(ParseBarClick(c.line, std::strlen(c.line), &click), c.isClick) << c.line;
        if (!c.isClick) continue;
        EXPECT_EQ(click.button, c.click.button) << c.line;
        EXPECT_EQ(click.x, c.click.x) << c.line;
        EXPECT_EQ(click.y, c.click.y) << c.line;
        EXPECT_EQ(click.relativeY, c.click.relativeY) << c.line;
        EXPECT_EQ(click.height, c.click.height) << c.line;
    }
}

TEST_F(FollowTest, TheLongestExpansionFullyEscapedStillEndsItsLine) {
    std::string quotes(99, '"');
    std::string line = Line(quotes.c_str(), true);
    EXPECT_EQ(line.size(), std::string("[{\"full_text\":\"" kBlockEnd "\n").size() + 98 * 2);
    EXPECT_EQ(line.back(), '\n');
}

TEST_F(FollowTest, ReadsSelectedFormatAndNamesAndSeesAChangeAtTheNextLine) {
    ReplaceSettings(
        "[KEZ-Time]\nFormat7=2\n[Format7]\n1=one $h2\n2=two $M $D3\n"
        "[Months]\n4=Aprilis\n");
    LoadFollowedSettings(nullptr);
    EXPECT_EQ(Line(nullptr), "two Aprilis Mon\n");

    // The keys under [Days] count from 1 with Sunday first, so 2 renames Monday, which is
    // dayNames[1].
    ReplaceSettings("[KEZ-Time]\nFormat7=1\n[Format7]\n1=one $h2 $M\n[Days]\n2=Hetfo\n");
    platform::AdvanceVirtualTime(1000);
    EXPECT_EQ(Line(nullptr), "one 09 April\n");  // April again: the month's name is gone
    EXPECT_EQ(Line("$D"), "Hetfo\n");

    std::filesystem::remove(folder.File(kSettingsFile));
    // The line is written only for its effect: writing it is what makes the missing file noticed.
    Line(nullptr);  // no file: as before a first start
    EXPECT_STREQ(app.currentFormat, DefaultFormats[0]);
    EXPECT_STREQ(app.dayNames[1], "Monday");
}

TEST_F(FollowTest, WritesNoSettingsAndShowsWhatAFirstStartWouldSelect) {
    platform::SetFreeMemoryForTesting(900 * 1024);
    LoadFollowedSettings(nullptr);
    EXPECT_STREQ(app.currentFormat, DefaultFormats[0]);
    EXPECT_EQ(Line(nullptr), "Apr 22, Mon, 09:05:07 - 900 Kb 100%\n");
    platform::SyncProfiles();
    platform::SetFreeMemoryForTesting(platform::kRealFigure);
    EXPECT_FALSE(std::filesystem::exists(folder.File(kSettingsFile)));
}

TEST_F(FollowTest, NeitherChimesNorRingsTheAlarm) {
    // The alarm is set to the minute the virtual clock is in. The 40 lines run from 09:05:07 to
    // 09:05:46, so they stay inside it.
    app.alarmHour = 9;
    app.alarmMinute = 5;
    for (int second = 0; second < 40; ++second) {
        Line("$s");
        platform::AdvanceVirtualTime(1000);
    }
    EXPECT_EQ(platform::BeepCount(), 0);
    // This is the control: with the same alarm and time the ordinary expansion does beep, so the
    // silence above comes from the status-line mode.
    ExpandFormat("$s", app.displayText);  // the clock's own expansion still would
    EXPECT_GT(platform::BeepCount(), 0);
}

}  // namespace

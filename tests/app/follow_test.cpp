// The status-line mode in this process, on the virtual clock: what a line
// holds, how the bar protocol escapes it, and how the settings file is
// followed but never written. The real-time beat, the closed pipe and the
// signals are follow_run.py's, on the real binary.
#include <gtest/gtest.h>

#include <cstdio>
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
        long end = std::ftell(out);
        std::fseek(out, read, SEEK_SET);
        for (int c; std::ftell(out) < end && (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
        read = end;
        std::fseek(out, end, SEEK_SET);
        return text;
    }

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

TEST_F(FollowTest, JsonOpeningAndArraysFollowTheBarProtocol) {
    ASSERT_TRUE(WriteFollowOpening(out, true));
    EXPECT_EQ(Written(), "{\"version\":1}\n[\n");
    EXPECT_EQ(Line("$h2:$n2", true, true), "[{\"full_text\":\"09:05\",\"name\":\"devezar\"}]\n");
    EXPECT_EQ(Line("$h2:$n2", true, false), ",[{\"full_text\":\"09:05\",\"name\":\"devezar\"}]\n");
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
        EXPECT_EQ(Line(c.format, true), std::string("[{\"full_text\":\"") + c.fullText + "\",\"name\":\"devezar\"}]\n")
            << c.format;
    }
}

TEST_F(FollowTest, TheLongestExpansionFullyEscapedStillEndsItsLine) {
    std::string quotes(99, '"');
    std::string line = Line(quotes.c_str(), true);
    EXPECT_EQ(line.size(), std::string("[{\"full_text\":\"\",\"name\":\"devezar\"}]\n").size() + 98 * 2);
    EXPECT_EQ(line.back(), '\n');
}

TEST_F(FollowTest, ReadsSelectedFormatAndNamesAndSeesAChangeAtTheNextLine) {
    ReplaceSettings(
        "[KEZ-Time]\nFormat7=2\n[Format7]\n1=one $h2\n2=two $M $D3\n"
        "[Months]\n4=Aprilis\n");
    LoadFollowedSettings(nullptr);
    EXPECT_EQ(Line(nullptr), "two Aprilis Mon\n");

    ReplaceSettings("[KEZ-Time]\nFormat7=1\n[Format7]\n1=one $h2 $M\n[Days]\n2=Hetfo\n");
    platform::AdvanceVirtualTime(1000);
    EXPECT_EQ(Line(nullptr), "one 09 April\n");  // April again: the month's name is gone
    EXPECT_EQ(Line("$D"), "Hetfo\n");

    std::filesystem::remove(folder.File(kSettingsFile));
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
    app.alarmHour = 9;
    app.alarmMinute = 5;
    for (int second = 0; second < 40; ++second) {
        Line("$s");
        platform::AdvanceVirtualTime(1000);
    }
    EXPECT_EQ(platform::BeepCount(), 0);
    ExpandFormat("$s", app.displayText);  // the clock's own expansion still would
    EXPECT_GT(platform::BeepCount(), 0);
}

}  // namespace

// Every settings test starts from the initial AppState and an empty settings
// folder of its own, and leaves no brush or cached file behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi.h"
#include "platform/profile.h"
#include "settings/settings_file.h"
#include "state/app_state.h"
#include "tests/support/temp_folder.h"

class SettingsFixture : public testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        platform::DiscardProfiles();
        platform::SetProfileFolder(folder.path().c_str());
    }
    void TearDown() override {
        if (app.backBrush != HBRUSH{}) DeleteObject(app.backBrush);
        app.backBrush = HBRUSH{};
        platform::DiscardProfiles();
    }

    void WriteFile(const std::string& ini) {
        folder.Write(kSettingsFile, ini);
        platform::DiscardProfiles();
    }
    // What reached the disk, its line ends as LF: a file made on Windows
    // has CR LF (the profile tests hold each system to its own).
    std::string FileText() {
        platform::SyncProfiles();
        std::string text = folder.Read(kSettingsFile);
        std::erase(text, '\r');
        return text;
    }
    // The value as the profile service answers now; "<absent>" for no key.
    static std::string Value(const char* section, const char* key) {
        char buffer[200];
        GetPrivateProfileString(section, key, "<absent>", buffer, sizeof buffer, kSettingsFile);
        return buffer;
    }

    testing_support::TempFolder folder;
};

// The fields the settings file carries, compared one by one so a failure
// names the field.
inline void ExpectSettingsFields(const AppState& expected) {
    EXPECT_EQ(app.posX, expected.posX);
    EXPECT_EQ(app.posY, expected.posY);
    EXPECT_EQ(app.textColorIndex, expected.textColorIndex);
    EXPECT_EQ(app.backColorIndex, expected.backColorIndex);
    EXPECT_EQ(app.formatNumber, expected.formatNumber);
    EXPECT_STREQ(app.currentFormat, expected.currentFormat);
    EXPECT_EQ(app.beepCount, expected.beepCount);
    EXPECT_EQ(app.alwaysOnTop, expected.alwaysOnTop);
    EXPECT_EQ(app.beepType, expected.beepType);
    EXPECT_EQ(app.alarmHour, expected.alarmHour);
    EXPECT_EQ(app.alarmMinute, expected.alarmMinute);
}

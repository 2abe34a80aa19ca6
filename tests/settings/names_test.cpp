/*
 * Checks that LoadNames replaces month and day names in the global app with those in an ini file,
 * and keeps the English ones where the file gives none. SetUp resets app and points the profile
 * service at a temporary folder; Load then writes the file there, drops cached profiles and calls
 * LoadNames.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "settings/names.h"
#include "state/app_state.h"
#include "tests/support/temp_folder.h"

namespace {

class LoadNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        platform::DiscardProfiles();
        platform::SetProfileFolder(folder.path().c_str());
    }
    void TearDown() override { platform::DiscardProfiles(); }

    void Load(const std::string& ini) {
        folder.Write("devezar.ini", ini);
        // Without this the profile service could answer from a copy cached before the write.
        platform::DiscardProfiles();
        LoadNames();
    }

    testing_support::TempFolder folder;
};

TEST_F(LoadNamesTest, NoFileKeepsTheEnglishNames) {
    LoadNames();
    EXPECT_STREQ(app.monthNames[0], "January");
    EXPECT_STREQ(app.monthNames[11], "December");
    EXPECT_STREQ(app.dayNames[0], "Sunday");
    EXPECT_STREQ(app.dayNames[6], "Saturday");
}

TEST_F(LoadNamesTest, OnlyThePresentNonEmptyKeysChange) {
    // Keys count from 1 and the arrays from 0, so 3= lands in monthNames[2]; the empty 4= leaves
    // April.
    Load("[Months]\n3=M\xC3\xA1rcius\n4=\n[Days]\n1=Vas\xC3\xA1rnap\n7=Szombat\n");
    EXPECT_STREQ(app.monthNames[1], "February");
    EXPECT_STREQ(app.monthNames[2], "M\xC3\xA1rcius");
    EXPECT_STREQ(app.monthNames[3], "April");
    EXPECT_STREQ(app.dayNames[0], "Vas\xC3\xA1rnap");
    EXPECT_STREQ(app.dayNames[1], "Monday");
    EXPECT_STREQ(app.dayNames[6], "Szombat");
}

TEST_F(LoadNamesTest, LongNamesAreCutWithinTheirSlot) {
    std::string ascii35(35, 'n');
    // 28 ASCII letters and an e-acute: the cut at 29 bytes must not split it.
    std::string accented = std::string(28, 'a') + "\xC3\xA9" + "zz";
    Load("[Months]\n1=" + ascii35 + "\n2=" + accented + "\n");
    EXPECT_EQ(std::string(app.monthNames[0]), std::string(29, 'n'));
    EXPECT_EQ(std::string(app.monthNames[1]), std::string(28, 'a'));
    // The neighbour shows that the long second name did not spill over.
    EXPECT_STREQ(app.monthNames[2], "March");
}

}  // namespace

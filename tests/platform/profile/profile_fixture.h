// Each profile test gets its own settings folder and an empty cache, and
// leaves no cached file, write fault or folder setting behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/profile.h"
#include "platform/profile/profile_testing.h"
#include "platform/profile/profile_text.h"
#include "tests/support/temp_folder.h"

class ProfileFixture : public testing::Test {
protected:
    void SetUp() override {
        platform::DiscardProfiles();
        platform::SetProfileFolder(folder.path().c_str());
    }
    void TearDown() override {
        platform::ClearProfileWriteFault();
        platform::DiscardProfiles();
        platform::SetProfileFolder(nullptr);
    }

    std::string Read(const char* section, const char* key, const char* defaultText = "", int size = 256,
                     const char* file = "test.ini") {
        std::string buffer(static_cast<size_t>(size), '#');
        int length = GetPrivateProfileString(section, key, defaultText, buffer.data(), size, file);
        EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
        return buffer.substr(0, static_cast<size_t>(length));
    }

    // A new file's text as this system writes it, from its text with LF ends.
    static std::string Native(std::string_view text) {
        std::string native;
        for (char character : text) {
            if (character == '\n') native += platform::ProfileText::SystemLineEnd();
            else native += character;
        }
        return native;
    }

    testing_support::TempFolder folder;
};

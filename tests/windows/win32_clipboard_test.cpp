// The Windows display's clipboard: our UTF-8 in, Windows' UTF-16 on the
// clipboard, UTF-8 out, and a buffer too small for the text cut before a
// character that would not fit whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/display/win32/win32_native.h"

namespace {

namespace native = platform::win32::native;

void NoRepaint(int, const platform::win32::native::Box&) {}

class Win32Clipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(native::Open(NoRepaint)); }

    static std::string Read(int size) {
        std::string buffer(static_cast<size_t>(size), '#');
        int length = native::GetClipboardText(buffer.data(), size);
        EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer.c_str()));
        return buffer.substr(0, static_cast<size_t>(length));
    }
};

TEST_F(Win32Clipboard, TextComesBackAsItWent) {
    for (const char* text : {"09:05:07 - 900 Kb", "Época Ñandú, 二月, \xF0\x9F\x98\x80 (outside the BMP)", ""}) {
        native::SetClipboardText(text);
        EXPECT_EQ(Read(256), text);
    }
}

TEST_F(Win32Clipboard, ASmallBufferTakesWholeCharactersOnly) {
    native::SetClipboardText("a\xC3\xA9z");  // a, é in two bytes, z
    EXPECT_EQ(Read(2), "a");
    EXPECT_EQ(Read(3), "a") << "room for the first byte of é only";
    EXPECT_EQ(Read(4), "a\xC3\xA9");
    native::SetClipboardText("\xF0\x9F\x98\x80");
    EXPECT_EQ(Read(4), "");
    EXPECT_EQ(Read(1), "");
}

}  // namespace

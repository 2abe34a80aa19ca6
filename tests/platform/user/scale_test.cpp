// The scale factor: where it comes from, how it is read, and what it does to
// the system metrics and to text.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/display/headless.h"
#include "platform/gdi.h"
#include "platform/gdi/device_context.h"
#include "platform/metrics.h"
#include "platform/program_names.h"
#include "platform/windows.h"

namespace {

// Table-driven tests check how a factor is chosen, parsed and read from a screen's resources, and
// fixture tests then set the factor and measure system metrics and text. The tables pass their
// inputs as arguments, so no environment variable is set here. The program names and the factor
// are shared by the whole process, so each test that changes them puts them back.
struct SourceCase {
    const char* option;
    const char* environment;
    double screenDpi;
    double factor;
    const char* badSource;
};

TEST(ScaleFactorTest, OptionBeatsEnvironmentBeatsScreen) {
    // The screen's figure is divided by 96: 144 gives 1.5, while 1000 would give about 10.4 and is
    // held at 4, and 20 would give about 0.2 and is raised to 0.5. An option or variable out of
    // range is not clamped like this: the factor becomes 1 and the source is named, even if a
    // lower source holds a good value.
    const SourceCase cases[] = {
        {nullptr, nullptr, 0, 1, nullptr},      // nothing says: 1
        {nullptr, nullptr, 192, 2, nullptr},    // Xft.dpi 192
        {nullptr, nullptr, 144, 1.5, nullptr},  // Xft.dpi 144
        {nullptr, nullptr, 1000, 4, nullptr},   // a screen's figure is kept in range
        {nullptr, nullptr, 20, 0.5, nullptr},
        {nullptr, "1.25", 192, 1.25, nullptr},  // the environment beats the screen
        {nullptr, "", 192, 2, nullptr},         // an empty variable is unset
        {"3", "1.25", 192, 3, nullptr},         // the option beats both
        {"0.5", nullptr, 0, 0.5, nullptr},
        {"4", nullptr, 0, 4, nullptr},
        {"5", "2", 192, 1, "--scale"},  // a bad option is refused, not passed over
        {"", nullptr, 0, 1, "--scale"},
        {nullptr, "big", 192, 1, "SOMECLOCK_SCALE"},  // so is a bad variable, by the program's name
        {nullptr, "0.25", 0, 1, "SOMECLOCK_SCALE"},
    };
    // Needed before the loop, as a refused variable is reported under this prefix.
    platform::SetProgramNames({.folder = "someclock", .variablePrefix = "SOMECLOCK_"});
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.option ? c.option : "-") << " " << (c.environment ? c.environment : "-")
                                          << " " << c.screenDpi);
        platform::ScaleChoice choice = platform::ChooseScaleFactor(c.option, c.environment, c.screenDpi);
        EXPECT_DOUBLE_EQ(choice.factor, c.factor);
        EXPECT_STREQ(choice.badSource != nullptr ? choice.badSource : "", c.badSource != nullptr ? c.badSource : "");
    }
    platform::SetProgramNames({});
}

TEST(ScaleFactorTest, OnlyPlainDecimalsInRangeAreFactors) {
    // The whole text must be digits, with a point only between digits, and the value must lie from
    // 0.5 to 4, both ends included.
    const struct {
        const char* text;
        double factor;  // 0: refused
    } cases[] = {
        {"1", 1},
        {"2", 2},
        {"1.5", 1.5},
        {"0.75", 0.75},
        {"4.0", 4},
        {"0.5", 0.5},
        {"0.49", 0},
        {"4.01", 0},
        {"0", 0},
        {"-2", 0},
        {"", 0},
        {"1.", 0},
        {".5", 0},
        {"1,5", 0},
        {" 2", 0},
        {"2 ", 0},
        {"2x", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x2", 0},
        {"1e0", 0},
        {"002", 2},
        {"99999999999999999999999999999999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted factor is negative, so a parser that wrote its result before refusing would
        // show here.
        double factor = -1;
        EXPECT_EQ(platform::ParseScaleFactor(c.text, &factor), c.factor != 0);
        EXPECT_DOUBLE_EQ(factor, c.factor != 0 ? c.factor : -1);  // untouched when refused
    }
}

TEST(ScaleFactorTest, XftDpiIsReadFromTheResourceDatabase) {
    // A dpi of 0 means no usable figure, which ChooseScaleFactor takes as a silent screen. The key
    // must match up to its colon and the value must be a number to the end of its line; the last
    // line may lack a newline.
    const struct {
        const char* resources;
        double dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"*customization:\t-color\nXft.antialias:\t1\nXft.dpi:\t144.5\nXft.hinting:\t1\n", 144.5},
        {"Xft.dpi: 120", 120},
        {"Xft.antialias:\t1\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t96 dots\n", 0},
        {"Xft.dpix:\t192\n", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources != nullptr ? c.resources : "(none)");
        EXPECT_DOUBLE_EQ(platform::DpiFromResources(c.resources), c.dpi);
    }
}

class ScaledMetricsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::headless::Install(); }
    // Runs even when an ASSERT leaves the test early, so a changed factor cannot reach the next
    // test.
    void TearDown() override { platform::SetScaleFactor(1); }
};

// Lines are whole pixels and never vanish; lengths follow the factor.
TEST_F(ScaledMetricsTest, SystemMetricsFollowTheFactor) {
    // A border of 1 would be 0.5 at factor 0.5 and stays 1; at 1.5 it becomes 2. The icon's 32
    // becomes 48 at 1.5.
    const struct {
        double factor;
        int border, dialogFrame, icon;
    } cases[] = {{1, 1, 4, 32}, {0.5, 1, 2, 16}, {1.5, 2, 6, 48}, {2, 2, 8, 64}, {3, 3, 12, 96}};
    platform::SetScaleFactor(1);
    int captionAtOne = GetSystemMetrics(SM_CYCAPTION);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        platform::SetScaleFactor(c.factor);
        EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), c.border);
        EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), c.dialogFrame);
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.icon);
        EXPECT_NEAR(GetSystemMetrics(SM_CYCAPTION), captionAtOne * c.factor, 2);
    }
}

// A font made before the factor changes is drawn at the new factor after it.
TEST_F(ScaledMetricsTest, TextGrowsWithTheFactorAndComesBack) {
    const char* text = "Beep on hour";
    HFONT font = platform::CreateFontForFace("MS Sans Serif", 8, false);
    ASSERT_NE(font, HFONT{});
    // Each call takes a fresh DC and selects the old font back before release, so the font is in
    // no DC when it is deleted.
    auto measure = [&] {
        HDC dc = platform::AcquireDc(platform::DcTarget{});
        HFONT old = SelectObject(dc, font);
        DWORD extent = GetTextExtent(dc, text, static_cast<int>(std::strlen(text)));
        SelectObject(dc, old);
        platform::ReleaseDcHandle(dc);
        return extent;
    };
    DWORD atOne = measure();
    platform::SetScaleFactor(2);
    DWORD atTwo = measure();
    // The low word is the width and the high word the height; rounding to pixels may keep either
    // from doubling exactly.
    EXPECT_NEAR(LOWORD(atTwo), 2 * LOWORD(atOne), 4);
    EXPECT_NEAR(HIWORD(atTwo), 2 * HIWORD(atOne), 1);
    platform::SetScaleFactor(1);
    // Back at 1 the extent must match exactly, so nothing from factor 2 may linger in the font.
    EXPECT_EQ(measure(), atOne);
    DeleteObject(font);
}

}  // namespace

// Surfaces: resizing, dirty rectangles and PNG export read back with libpng.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"

namespace {

using platform::Pixel;
using platform::Surface;

// Opaque white, alpha included, which is what a surface shows wherever nothing has been kept or
// drawn.
constexpr Pixel kWhite = 0xFFFFFFFFu;

TEST(SurfaceTest, ResizeKeepsWhatFitsAndWhitensTheRest) {
    Surface surface;
    surface.Resize(4, 3);
    EXPECT_EQ(surface.pixels, std::vector<Pixel>(12, kWhite));
    surface.Row(0)[0] = 0xFF112233u;
    surface.Row(2)[3] = 0xFF445566u;
    surface.Row(1)[1] = 0xFF778899u;
    // Narrower and taller at once: pixels must be kept by coordinate and not by index. The one at
    // 1, 1 moves from index 5 to index 3 of the vector, and the one at 3, 2 is cut off.
    surface.Resize(2, 5);
    EXPECT_EQ(surface.Row(0)[0], 0xFF112233u);
    EXPECT_EQ(surface.Row(1)[1], 0xFF778899u);
    EXPECT_EQ(surface.Row(4)[1], kWhite);
    surface.Resize(6, 2);
    EXPECT_EQ(surface.Row(1)[1], 0xFF778899u);
    EXPECT_EQ(surface.Row(0)[5], kWhite);
    // A negative size counts as zero and leaves no pixels.
    surface.Resize(-3, 2);
    EXPECT_EQ(surface.width, 0);
    EXPECT_TRUE(surface.pixels.empty());
}

TEST(SurfaceTest, DirtyRectanglesUniteAndStayOnTheSurface) {
    Surface surface;
    surface.Resize(50, 40);
    // Marks are cut to the surface, so -10 becomes 0.
    surface.MarkDirty(RECT{-10, -10, 5, 5});
    EXPECT_EQ(surface.dirty.left, 0);
    EXPECT_EQ(surface.dirty.bottom, 5);
    // Cut to 40, 30, 50, 40 and joined with the first mark, this makes the whole surface dirty.
    // The top still being 0 shows that the earlier mark was not replaced.
    surface.MarkDirty(RECT{40, 30, 90, 90});
    EXPECT_EQ(surface.dirty.right, 50);
    EXPECT_EQ(surface.dirty.bottom, 40);
    EXPECT_EQ(surface.dirty.top, 0);
    surface.ClearDirty();
    surface.MarkDirty(RECT{60, 60, 70, 70});  // entirely off the surface
    EXPECT_TRUE(IsRectEmpty(&surface.dirty));
    surface.MarkDirty(RECT{10, 10, 20, 20});
    // Shrinking the surface also cuts the dirty rectangle, whose right edge goes from 20 to 15.
    surface.Resize(15, 15);
    EXPECT_EQ(surface.dirty.right, 15);
}

// A picture as libpng decodes it, with four bytes to a pixel, red first and alpha last.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Answers false when the file cannot be opened or decoded. The size is known once reading has
// begun, but the buffer can be sized only after the format is chosen.
bool ReadPng(const std::string& path, PngImage* image) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
    reader.format = PNG_FORMAT_RGBA;
    image->width = static_cast<int>(reader.width);
    image->height = static_cast<int>(reader.height);
    image->rgba.resize(PNG_IMAGE_SIZE(reader));
    return png_image_finish_read(&reader, nullptr, image->rgba.data(), 0, nullptr) != 0;
}

class PngTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folder.
        folder = std::filesystem::temp_directory_path() / ("gdi-png-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        surface.Resize(30, 20);
        // The first pixel, the last one and one in between are marked, so a wrong row order or row
        // length would show.
        surface.Row(0)[0] = 0xFF102030u;
        surface.Row(19)[29] = 0xFFA0B0C0u;
        surface.Row(5)[7] = 0xFF00FF00u;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    Surface surface;
};

TEST_F(PngTest, WholeSurfaceReadsBackPixelForPixel) {
    std::string path = (folder / "whole.png").string();
    ASSERT_TRUE(platform::WriteSurfacePng(surface, path.c_str()));
    PngImage image;
    ASSERT_TRUE(ReadPng(path, &image));
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 20);
    // Picks the four bytes of a pixel out of the packed rows; 30 is the width of the picture.
    auto at = [&](int x, int y) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 30 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // The surface value 0xFF102030 has alpha on top, while the file holds red, green, blue and
    // then alpha.
    EXPECT_EQ(at(0, 0), (std::vector<int>{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(at(29, 19), (std::vector<int>{0xA0, 0xB0, 0xC0, 0xFF}));
    EXPECT_EQ(at(7, 5), (std::vector<int>{0, 0xFF, 0, 0xFF}));
    EXPECT_EQ(at(1, 1), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(PngTest, PartOfTheSurface) {
    std::string path = (folder / "part.png").string();
    ASSERT_TRUE(platform::WriteSurfacePng(surface, RECT{5, 3, 12, 8}, path.c_str()));
    PngImage image;
    ASSERT_TRUE(ReadPng(path, &image));
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 5);
    // Less the corner at 5, 3 this is column 2 of row 2 in a picture 7 wide, so its bytes start at
    // (2 x 7 + 2) x 4 = 64.
    const uint8_t* green = &image.rgba[(2 * 7 + 2) * 4];  // surface 7, 5
    EXPECT_EQ(green[0], 0);
    EXPECT_EQ(green[1], 0xFF);
}

TEST_F(PngTest, FailuresAnswerFalse) {
    EXPECT_FALSE(platform::WriteSurfacePng(surface, (folder / "no/such/folder/x.png").string().c_str()));
    EXPECT_FALSE(platform::WriteSurfacePng(surface, folder.string().c_str()));  // a folder
    EXPECT_FALSE(platform::WriteSurfacePng(surface, RECT{40, 40, 50, 50}, (folder / "off.png").string().c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "off.png"));
    EXPECT_FALSE(platform::WriteSurfacePng(surface, nullptr));
    // A surface that was never resized has no pixels to write, which is a failure and not an empty
    // picture.
    Surface empty;
    EXPECT_FALSE(platform::WriteSurfacePng(empty, (folder / "empty.png").string().c_str()));
    // This Linux device can be opened, but every write to it fails for lack of space. So errors
    // while writing must be reported too, not just those on opening.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(platform::WriteSurfacePng(surface, "/dev/full"));
    }
}

}  // namespace

// The PNG encoder of our own (the Windows build's, stored deflate blocks),
// read back here with libpng: every pixel of a picture larger than one
// stored block, and a part of it.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::Pixel;
using platform::Surface;

// A decoded picture, four bytes to a pixel in the order red, green, blue, alpha, with rows from
// the top and no padding between them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Uses libpng's simplified reader. The version must be set before the file is opened, and the
// format before PNG_IMAGE_SIZE, which works out the buffer size from it. A row stride of 0 means
// tightly packed rows.
bool ReadPng(const std::string& path, Picture& picture) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
    reader.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(reader.width);
    picture.height = static_cast<int>(reader.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(reader));
    return png_image_finish_read(&reader, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

// Every pixel different, alpha included, so that a shifted byte shows.
Pixel PatternAt(int x, int y) { return static_cast<Pixel>((y * 1000 + x) * 2654435761u); }

void ExpectPixels(const Picture& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // The offsets turn picture coordinates into surface ones, so a part can be checked
            // against the same pattern as the whole.
            Pixel pixel = PatternAt(left + x, top + y);
            const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            // The pixel holds alpha, red, green, blue from the top byte down, hence the shifts 16,
            // 8, 0 and 24 for the file's order. ASSERT leaves at the first wrong pixel instead of
            // reporting thousands.
            ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                      (std::vector<int>{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                        static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 24)}))
                << "at " << x << ", " << y;
        }
}

class StoredPngTest : public testing::Test {
protected:
    void SetUp() override {
        // Each row is a filter byte and 200 x 4 bytes of pixels, 801 in all. A hundred rows exceed
        // the 65535 bytes that one stored block can hold.
        surface.Resize(200, 100);  // 80 100 bytes of rows: two stored blocks
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) surface.Row(y)[x] = PatternAt(x, y);
    }
    testing_support::TempFolder folder;
    Surface surface;
};

TEST_F(StoredPngTest, ReadsBackPixelForPixelAcrossStoredBlocks) {
    std::string path = folder.File("whole.png");
    ASSERT_TRUE(platform::WriteSurfacePng(surface, path.c_str()));
    Picture picture;
    ASSERT_TRUE(ReadPng(path, picture));
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 100);
    ExpectPixels(picture, 0, 0);
}

TEST_F(StoredPngTest, APartAndTheRefusals) {
    std::string path = folder.File("part.png");
    // The rectangle reaches past the right and bottom edges and is cut to the surface: 200 - 190 =
    // 10 wide and 100 - 95 = 5 high.
    ASSERT_TRUE(platform::WriteSurfacePng(surface, RECT{190, 95, 260, 130}, path.c_str()));
    Picture picture;
    ASSERT_TRUE(ReadPng(path, picture));
    EXPECT_EQ(picture.width, 10);
    EXPECT_EQ(picture.height, 5);
    ExpectPixels(picture, 190, 95);

    // A rectangle wholly off the surface is refused without leaving a file behind.
    EXPECT_FALSE(platform::WriteSurfacePng(surface, RECT{300, 300, 310, 310}, folder.File("off.png").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.File("off.png")));
    EXPECT_FALSE(platform::WriteSurfacePng(surface, folder.File("no/such/x.png").c_str()));
}

}  // namespace

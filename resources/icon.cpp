// The DEVEZAR icon drawn as pixel art: one letter a pixel, turned into
// 0xAARRGGBB words while compiling. Capitals are the bright colours and the
// lower case letters their dark halves (R red, r dark red); '.' is
// transparent. A letter outside the key stops the build.
#include "resources/icon.h"

#include <array>
#include <string_view>

namespace {

using platform::Pixel;
using platform::PixelFromColor;

constexpr int kIconSize = 32;

// A wristwatch at ten past ten: the blue strap runs behind the red case, the
// white dial has dark red marks at 12, 3, 6 and 9, the crown sits at 3, and
// a dark grey shadow falls to the right and below.
constexpr std::string_view kArt[kIconSize] = {
    "..........BBBBBBBBBBBD..........",
    "..........BBBBBBBBBBBD..........",
    "..........BBBBBBBBBBBD..........",
    "..........BBBBBBBBBBBD..........",
    "..........BBRRRRRRRBBD..........",
    "..........RRRRRRRRRRRD..........",
    "........RRRRRWWWWWRRRRR.........",
    ".......RRRRWWWWrWWWWRRRR........",
    "......RRRWWWWWWrWWWWWWRRR.......",
    "......RRWWWWWWWWWWWWWWWRRD......",
    ".....RRRWWWWWWWWWWWWWWWRRR......",
    ".....RRWWWWWWWWWWWWWWBWWRRD.....",
    "....RRRWWWWBBWWWWWWWBWWWRRR.....",
    "....RRWWWWWBBBWWWWBBWWWWWRRD....",
    "....RRWWWWWWBBBWWBWWWWWWWRRRRD..",
    "....RRWrrWWWWWBBBWWWWWrrWRRRRD..",
    "....RRWWWWWWWWWWWWWWWWWWWRRRRD..",
    "....RRWWWWWWWWWWWWWWWWWWWRRDDD..",
    "....RRRWWWWWWWWWWWWWWWWWRRRD....",
    ".....RRWWWWWWWWWWWWWWWWWRRDD....",
    ".....RRRWWWWWWWWWWWWWWWRRRD.....",
    "......RRWWWWWWWWWWWWWWWRRDD.....",
    "......RRRWWWWWWrWWWWWWRRRD......",
    ".......RRRRWWWWrWWWWRRRRDD......",
    "........RRRRRWWWWWRRRRRDD.......",
    ".........DRRRRRRRRRRRDDD........",
    "..........BBRRRRRRRBBD..........",
    "..........BBBBBBBBBBBD..........",
    "..........BBBBBbBBBBBD..........",
    "..........BBBBBBBBBBBD..........",
    "..........BBBBBbBBBBBD..........",
    "..........BBBBBBBBBBBD..........",
};

constexpr Pixel ArtPixel(char letter) {
    switch (letter) {
        case '.': return 0;
        case 'W': return PixelFromColor(RGB(255, 255, 255));
        case 'K': return PixelFromColor(RGB(0, 0, 0));
        case 'L': return PixelFromColor(RGB(192, 192, 192));
        case 'D': return PixelFromColor(RGB(128, 128, 128));
        case 'R': return PixelFromColor(RGB(255, 0, 0));
        case 'r': return PixelFromColor(RGB(128, 0, 0));
        case 'Y': return PixelFromColor(RGB(255, 255, 0));
        case 'y': return PixelFromColor(RGB(128, 128, 0));
        case 'G': return PixelFromColor(RGB(0, 255, 0));
        case 'g': return PixelFromColor(RGB(0, 128, 0));
        case 'C': return PixelFromColor(RGB(0, 255, 255));
        case 'c': return PixelFromColor(RGB(0, 128, 128));
        case 'B': return PixelFromColor(RGB(0, 0, 255));
        case 'b': return PixelFromColor(RGB(0, 0, 128));
        case 'M': return PixelFromColor(RGB(255, 0, 255));
        case 'm': return PixelFromColor(RGB(128, 0, 128));
        default: throw "the icon uses a letter outside its colour key";
    }
}

constexpr std::array<Pixel, kIconSize * kIconSize> PixelsFromArt() {
    std::array<Pixel, kIconSize * kIconSize> pixels{};
    for (int y = 0; y < kIconSize; ++y) {
        if (kArt[y].size() != kIconSize) throw "an icon row is not as wide as the icon";
        for (int x = 0; x < kIconSize; ++x) pixels[y * kIconSize + x] = ArtPixel(kArt[y][x]);
    }
    return pixels;
}

constexpr std::array<Pixel, kIconSize * kIconSize> kPixels = PixelsFromArt();

}  // namespace

constinit const platform::IconResource kDevezarIcon = {"DEVEZAR", kIconSize, kIconSize, kPixels.data()};

// The DEVEZAR icon drawn as pixel art: one letter a pixel, turned into
// 0xAARRGGBB words while compiling. Capitals are the bright colours and the
// lower case letters their dark halves (R red, r dark red); '.' is
// transparent. A letter outside the key stops the build.
#include "resources/icon.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/types.h"

namespace {

using platform::Pixel;

constexpr int kIconSize = 32;

// A wristwatch at ten past ten: the blue strap runs behind the red case, the
// white dial has dark red marks at 12, 3, 6 and 9, the crown sits at 3, and
// a dark grey shadow falls to the right and below.
constexpr std::string_view kArt[kIconSize] = {
    "..........BBBBBBBBBBBD..........", "..........BBBBBBBBBBBD..........", "..........BBBBBBBBBBBD..........",
    "..........BBBBBBBBBBBD..........", "..........BBRRRRRRRBBD..........", "..........RRRRRRRRRRRD..........",
    "........RRRRRWWWWWRRRRR.........", ".......RRRRWWWWrWWWWRRRR........", "......RRRWWWWWWrWWWWWWRRR.......",
    "......RRWWWWWWWWWWWWWWWRRD......", ".....RRRWWWWWWWWWWWWWWWRRR......", ".....RRWWWWWWWWWWWWWWBWWRRD.....",
    "....RRRWWWWBBWWWWWWWBWWWRRR.....", "....RRWWWWWBBBWWWWBBWWWWWRRD....", "....RRWWWWWWBBBWWBWWWWWWWRRRRD..",
    "....RRWrrWWWWWBBBWWWWWrrWRRRRD..", "....RRWWWWWWWWWWWWWWWWWWWRRRRD..", "....RRWWWWWWWWWWWWWWWWWWWRRDDD..",
    "....RRRWWWWWWWWWWWWWWWWWRRRD....", ".....RRWWWWWWWWWWWWWWWWWRRDD....", ".....RRRWWWWWWWWWWWWWWWRRRD.....",
    "......RRWWWWWWWWWWWWWWWRRDD.....", "......RRRWWWWWWrWWWWWWRRRD......", ".......RRRRWWWWrWWWWRRRRDD......",
    "........RRRRRWWWWWRRRRRDD.......", ".........DRRRRRRRRRRRDDD........", "..........BBRRRRRRRBBD..........",
    "..........BBBBBBBBBBBD..........", "..........BBBBBbBBBBBD..........", "..........BBBBBBBBBBBD..........",
    "..........BBBBBbBBBBBD..........", "..........BBBBBBBBBBBD..........",
};

// An opaque pixel of a colour, as a surface keeps one.
constexpr Pixel Opaque(COLORREF color) {
    return 0xFF000000u | (Pixel{GetRValue(color)} << 16) | (Pixel{GetGValue(color)} << 8) | GetBValue(color);
}

constexpr Pixel ArtPixel(char letter) {
    switch (letter) {
        case '.': return 0;
        case 'W': return Opaque(RGB(255, 255, 255));
        case 'K': return Opaque(RGB(0, 0, 0));
        case 'L': return Opaque(RGB(192, 192, 192));
        case 'D': return Opaque(RGB(128, 128, 128));
        case 'R': return Opaque(RGB(255, 0, 0));
        case 'r': return Opaque(RGB(128, 0, 0));
        case 'Y': return Opaque(RGB(255, 255, 0));
        case 'y': return Opaque(RGB(128, 128, 0));
        case 'G': return Opaque(RGB(0, 255, 0));
        case 'g': return Opaque(RGB(0, 128, 0));
        case 'C': return Opaque(RGB(0, 255, 255));
        case 'c': return Opaque(RGB(0, 128, 128));
        case 'B': return Opaque(RGB(0, 0, 255));
        case 'b': return Opaque(RGB(0, 0, 128));
        case 'M': return Opaque(RGB(255, 0, 255));
        case 'm': return Opaque(RGB(128, 0, 128));
        default: throw "the icon uses a letter outside its colour key";
    }
}

template <int Size>
constexpr std::array<Pixel, std::size_t{Size} * Size> PixelsFromArt(const std::string_view (&art)[Size]) {
    std::array<Pixel, std::size_t{Size} * Size> pixels{};
    for (int y = 0; y < Size; ++y) {
        if (art[y].size() != Size) throw "an icon row is not as wide as the icon";
        for (int x = 0; x < Size; ++x) pixels[y * Size + x] = ArtPixel(art[y][x]);
    }
    return pixels;
}

constexpr std::array<Pixel, std::size_t{kIconSize}* kIconSize> kPixels = PixelsFromArt(kArt);

// The same watch drawn again for 16 pixels, where halving the large one
// would lose the hands and the marks: the case, the dial with its four
// marks, both hands from the hub, the crown and the shadow.
constexpr int kSmallIconSize = 16;
constexpr std::string_view kSmallArt[kSmallIconSize] = {
    ".....BBBBBBD....", ".....BBBBBBD....", "....RRRRRRRRD...", "...RRWWrrWWRRD..",
    "..RRWWWWWWWWRRD.", "..RWWWWWWWWBWRD.", "..RWWWBWWWBWWRD.", "..RrWWWBBWWWrRRD",
    "..RWWWWWWWWWWRRD", "..RWWWWWWWWWWRD.", "..RRWWWWWWWWRRD.", "...RRWWrrWWRRD..",
    "....RRRRRRRRD...", ".....BBBBBBDD...", ".....BBBBBBD....", ".....BBBBBBD....",
};

constexpr std::array<Pixel, std::size_t{kSmallIconSize}* kSmallIconSize> kSmallPixels = PixelsFromArt(kSmallArt);

}  // namespace

constinit const platform::IconResource kDevezarIcon = {"DEVEZAR", kIconSize, kIconSize, kPixels.data()};
constinit const platform::IconResource kDevezarSmallIcon = {"DEVEZAR16", kSmallIconSize, kSmallIconSize,
                                                            kSmallPixels.data()};

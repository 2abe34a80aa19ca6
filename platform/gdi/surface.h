// A window's pixels. Every top-level window owns one surface; its children
// paint into the same surface through DCs whose origin and clip place them.
// Painting marks dirty rectangles; the display driver presents them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/font.h"

namespace platform {

// Pixels are 0xAARRGGBB words (alpha 0xFF for every painted pixel), the
// layout X servers take for 24- and 32-bit visuals.
using Pixel = uint32_t;

constexpr Pixel PixelFromColor(COLORREF color) {
    return 0xFF000000u | (static_cast<Pixel>(GetRValue(color)) << 16) | (static_cast<Pixel>(GetGValue(color)) << 8) |
           GetBValue(color);
}
constexpr COLORREF ColorFromPixel(Pixel pixel) {
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

constexpr int kTextMemoCharacters = 128;

// The last opaque TextOut drawn into a surface, so that the next one at the
// same place in the same font and colours redraws only the characters that
// differ. It stands while the surface's change count is still `changes`.
struct TextMemo {
    bool valid = false;
    uint64_t changes = 0;
    int left = 0;  // the text cell's top-left corner, surface coordinates
    int top = 0;
    RECT clip{};  // surface coordinates
    COLORREF text = 0;
    COLORREF background = 0;
    const RealizedFont* font = nullptr;
    // A realized font's slot can be refilled at the same address, so the
    // request and whether it has a face are checked as well.
    FontRequest request;
    bool hasFace = false;
    int count = 0;
    char32_t codePoints[kTextMemoCharacters] = {};
    // Where each character's cell begins, from the line's start; x[count]
    // is the line's width.
    int x[kTextMemoCharacters + 1] = {};
    // A line of ASCII alone is kept as its bytes too, which are its
    // characters: the next line is compared byte for byte.
    bool ascii = false;
    char bytes[kTextMemoCharacters] = {};
};

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // row after row, width * height
    RECT dirty{};               // union of what changed since the last present; empty: nothing
    // Counts the drawing done into the pixels: every drawing call marks what
    // it touched, and code that writes pixels by hand must mark them too.
    uint64_t changes = 0;
    TextMemo textMemo;

    void Resize(int newWidth, int newHeight);  // keeps what still fits, new pixels white
    Pixel* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const Pixel* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    void MarkDirty(const RECT& rect);  // clipped to the surface; counts a change
    void ClearDirty() { dirty = RECT{}; }
};

// Writes the surface (or a part of it) as an RGBA PNG file.
bool WriteSurfacePng(const Surface& surface, const char* path);
bool WriteSurfacePng(const Surface& surface, const RECT& part, const char* path);

}  // namespace platform

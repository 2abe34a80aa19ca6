// What the files of the GDI layer share among themselves: the object table's
// slots, the DC pool's records and the clipping arithmetic every drawing call
// goes through. Nothing outside platform/gdi includes it.
#pragma once

#include <cassert>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"

namespace platform {

enum class ObjectKind : uint8_t { Free, Brush, Pen, Font, Icon };

struct BrushData {
    COLORREF color = 0;
    bool hollow = false;
};

struct PenData {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct IconData {
    int width = 0;
    int height = 0;
    const Pixel* pixels = nullptr;
};

struct FontData {
    FontRequest request;
    int realized = -1;  // index of the realized font, made at first use
};

struct GdiObject {
    ObjectKind kind = ObjectKind::Free;
    uint16_t generation = 0;
    bool stock = false;
    uint16_t selectedCount = 0;  // DCs that have it selected
    uint16_t retainCount = 0;    // registered classes that name it
    BrushData brush;
    PenData pen;
    FontData font;
    IconData icon;
};

// The live object of a handle if it is of the kind asked for, else null.
GdiObject* LookupObject(uint16_t handle, ObjectKind kind);
GdiObject* LookupAnyObject(uint16_t handle);
void NoteSelected(uint16_t handle, int change);

// The realized font behind a font handle; the system font's for a bad one.
RealizedFont& FontOf(HFONT font);

struct DeviceContext {
    bool used = false;
    uint16_t generation = 0;
    HDC handle{};
    DcTarget target;
    HFONT font{};
    HBRUSH brush{};
    HPEN pen{};
    COLORREF background = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    int backgroundMode = OPAQUE;
    int penX = 0;
    int penY = 0;
};

DeviceContext* LookupDc(HDC dc);

// A brush's colour: a real solid brush or a system colour given as its index
// plus one. False for a hollow brush or a bad handle.
bool ResolveBrush(HBRUSH brush, COLORREF* color, bool* valid);

// Rectangle arithmetic on plain ints, free of the 16-bit RECT's range.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return left >= right || top >= bottom; }
};

inline Box Intersect(const Box& first, const Box& second) {
    Box result{first.left > second.left ? first.left : second.left, first.top > second.top ? first.top : second.top,
               first.right < second.right ? first.right : second.right,
               first.bottom < second.bottom ? first.bottom : second.bottom};
    if (result.Empty()) return Box{};
    return result;
}
inline Box BoxOf(const RECT& rect) { return Box{rect.left, rect.top, rect.right, rect.bottom}; }
RECT RectOf(const Box& box);

// Row pieces of a glyph or a text cell are a few pixels wide: copied inline,
// 16 bytes at a time, where a call to the library's copy would cost more
// than the pixels. The last pieces of a row may overlap the ones before
// them (the two buffers never overlap each other).
inline void CopyPixels(Pixel* to, const Pixel* from, int count) {
    constexpr size_t kFour = 4 * sizeof(Pixel);
    if (count > 32) {
        std::memcpy(to, from, static_cast<size_t>(count) * sizeof(Pixel));
    } else if (count > 16) {
        for (int i = 0; i + 4 < count; i += 4) std::memcpy(to + i, from + i, kFour);
        std::memcpy(to + count - 4, from + count - 4, kFour);
    } else if (count > 8) {  // a wide glyph or cell: four pieces, the last two may overlap the first
        std::memcpy(to, from, kFour);
        std::memcpy(to + 4, from + 4, kFour);
        std::memcpy(to + count - 8, from + count - 8, kFour);
        std::memcpy(to + count - 4, from + count - 4, kFour);
    } else if (count >= 4) {  // most glyphs and cells of a clock's line
        std::memcpy(to, from, kFour);
        std::memcpy(to + count - 4, from + count - 4, kFour);
    } else {
        for (int i = 0; i < count; ++i) to[i] = from[i];
    }
}

// Rows of the same width from one buffer to another, each buffer with its
// own distance from row to row: the pieces of the commonest widths are
// chosen once for all the rows, not again for each.
inline void CopyPixelRows(Pixel* to, int toStride, const Pixel* from, int fromStride, int width, int rows) {
    constexpr size_t kFour = 4 * sizeof(Pixel);
    if (width > 8 && width <= 16) {
        for (; rows > 0; --rows, to += toStride, from += fromStride) {
            std::memcpy(to, from, kFour);
            std::memcpy(to + 4, from + 4, kFour);
            std::memcpy(to + width - 8, from + width - 8, kFour);
            std::memcpy(to + width - 4, from + width - 4, kFour);
        }
    } else if (width >= 4 && width <= 8) {
        for (; rows > 0; --rows, to += toStride, from += fromStride) {
            std::memcpy(to, from, kFour);
            std::memcpy(to + width - 4, from + width - 4, kFour);
        }
    } else {
        for (; rows > 0; --rows, to += toStride, from += fromStride) CopyPixels(to, from, width);
    }
}

// Where a DC may draw, in surface coordinates: its clip within the surface.
// Empty when the DC draws nowhere.
Box DrawableArea(const DeviceContext& dc);
// A rectangle in DC coordinates moved to surface coordinates.
Box ToSurface(const DeviceContext& dc, const Box& box);

// Pixel work on boxes already clipped to the surface.
void FillBox(Surface& surface, const Box& box, Pixel pixel);
void InvertBox(Surface& surface, const Box& box);
void MarkDirty(Surface& surface, const Box& box);
// Widens the surface's dirty rectangle by a box (clipped to the surface)
// without counting a change: the part both MarkDirty calls share.
void AddDirty(Surface& surface, const Box& box);

// A DC opened for drawing: coordinates given to its methods are the DC's own.
// The surface is null for a DC that draws nowhere.
struct Canvas {
    DeviceContext* dc = nullptr;
    Surface* surface = nullptr;
    Box area;

    void Fill(const Box& box, COLORREF color);
    void Frame(const Box& box, COLORREF color);
    void Invert(const Box& box);
    Pixel* PixelAt(int x, int y);  // null outside the drawable area
};

// False for a bad DC handle.
bool OpenCanvas(HDC handle, Canvas* canvas);

// Blends a coverage value (0-255) of a colour onto a pixel, red and blue in
// one multiplication and green in another; 0 keeps the pixel and 255 gives
// the colour exactly.
inline Pixel BlendPixel(Pixel under, Pixel over, unsigned coverage) {
    unsigned weight = coverage + (coverage >> 7);  // 0-256
    unsigned inverse = 256 - weight;
    unsigned redBlue = ((over & 0xFF00FFu) * weight + (under & 0xFF00FFu) * inverse) >> 8;
    unsigned green = ((over & 0x00FF00u) * weight + (under & 0x00FF00u) * inverse) >> 8;
    return 0xFF000000u | (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

}  // namespace platform

// Clipping and the plain pixel work that every drawing call ends in: a DC's
// drawable area is its clip rectangle within its surface, and whatever is
// drawn there is marked dirty for the display driver.
#include <algorithm>
#include <cstring>

#include "platform/gdi/internal.h"

namespace platform {

RECT RectOf(const Box& box) {
    auto clamp = [](int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); };
    return RECT{clamp(box.left), clamp(box.top), clamp(box.right), clamp(box.bottom)};
}

Box DrawableArea(const DeviceContext& dc) {
    const Surface* surface = dc.target.surface;
    if (surface == nullptr) return Box{};
    return Intersect(BoxOf(dc.target.clip), Box{0, 0, surface->width, surface->height});
}

Box ToSurface(const DeviceContext& dc, const Box& box) {
    return Box{box.left + dc.target.originX, box.top + dc.target.originY, box.right + dc.target.originX,
               box.bottom + dc.target.originY};
}

// Narrow boxes (a few characters of a line) are stored four pixels a step;
// for wide ones the first row is filled and copied to the others, since the
// library's copy moves more a step than a fill loop stores.
void FillBox(Surface& surface, const Box& box, Pixel pixel) {
    if (box.Empty()) return;
    int width = box.right - box.left;
    if (width <= 64) {
        const Pixel four[4] = {pixel, pixel, pixel, pixel};
        for (int y = box.top; y < box.bottom; ++y) {
            Pixel* row = surface.Row(y) + box.left;
            int x = 0;
            for (; x + 4 <= width; x += 4) std::memcpy(row + x, four, sizeof four);
            for (; x < width; ++x) row[x] = pixel;
        }
        return;
    }
    Pixel* first = surface.Row(box.top) + box.left;
    std::fill(first, first + width, pixel);
    for (int y = box.top + 1; y < box.bottom; ++y)
        std::memcpy(surface.Row(y) + box.left, first, static_cast<size_t>(width) * sizeof(Pixel));
}

void InvertBox(Surface& surface, const Box& box) {
    for (int y = box.top; y < box.bottom; ++y) {
        Pixel* row = surface.Row(y);
        for (int x = box.left; x < box.right; ++x) row[x] ^= 0x00FFFFFFu;
    }
}

// Surface::MarkDirty without the round trip through RECT: a tick marks a
// few boxes of its line.
void MarkDirty(Surface& surface, const Box& box) {
    if (box.Empty()) return;
    ++surface.changes;
    AddDirty(surface, box);
}

}  // namespace platform

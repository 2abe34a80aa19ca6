// Clipping and the plain pixel work that every drawing call ends in: a DC's
// drawable area is its clip rectangle within its surface, and whatever is
// drawn there is marked dirty for the display driver.
#include <algorithm>
#include <cstring>

#include "platform/gdi/internal.h"

namespace platform {

Box Intersect(const Box& first, const Box& second) {
    Box result{std::max(first.left, second.left), std::max(first.top, second.top), std::min(first.right, second.right),
               std::min(first.bottom, second.bottom)};
    if (result.Empty()) return Box{};
    return result;
}

Box BoxOf(const RECT& rect) { return Box{rect.left, rect.top, rect.right, rect.bottom}; }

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

// The first row is filled and copied to the others: the library's copy moves
// many pixels a step where a fill loop stores one.
void FillBox(Surface& surface, const Box& box, Pixel pixel) {
    if (box.Empty()) return;
    Pixel* first = surface.Row(box.top) + box.left;
    size_t bytes = static_cast<size_t>(box.right - box.left) * sizeof(Pixel);
    std::fill(first, first + (box.right - box.left), pixel);
    for (int y = box.top + 1; y < box.bottom; ++y) std::memcpy(surface.Row(y) + box.left, first, bytes);
}

void InvertBox(Surface& surface, const Box& box) {
    for (int y = box.top; y < box.bottom; ++y) {
        Pixel* row = surface.Row(y);
        for (int x = box.left; x < box.right; ++x) row[x] ^= 0x00FFFFFFu;
    }
}

void MarkDirty(Surface& surface, const Box& box) {
    if (!box.Empty()) surface.MarkDirty(RectOf(box));
}

}  // namespace platform

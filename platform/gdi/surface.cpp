// The pixels of a top-level window and what has changed in them since the
// display driver last presented them.
#include "platform/gdi/surface.h"

#include <algorithm>

#include "platform/gdi/internal.h"

namespace platform {

namespace {
// Resizing moves the overlapping pixels into a new buffer, and marking grows a single bounding
// rectangle of changes clipped to the surface. MarkDirty also raises the change count, which tells
// a remembered text line that it may no longer be on screen; AddDirty alone does not.
constexpr Pixel kWhite = 0xFFFFFFFFu;
}

void Surface::Resize(int newWidth, int newHeight) {
    newWidth = std::max(0, newWidth);
    newHeight = std::max(0, newHeight);
    if (newWidth == width && newHeight == height) return;
    std::vector<Pixel> resized(static_cast<size_t>(newWidth) * newHeight, kWhite);
    int keptWidth = std::min(width, newWidth);
    int keptHeight = std::min(height, newHeight);
    // Row still uses the old width as its stride here, so width may change only after this copy.
    for (int y = 0; y < keptHeight; ++y)
        std::copy(Row(y), Row(y) + keptWidth, resized.data() + static_cast<size_t>(y) * newWidth);
    pixels.swap(resized);
    ++changes;
    width = newWidth;
    height = newHeight;
    dirty = RectOf(Intersect(BoxOf(dirty), Box{0, 0, width, height}));
}

void Surface::MarkDirty(const RECT& rect) {
    // Counted even when the rectangle lies wholly outside and AddDirty drops it.
    ++changes;
    AddDirty(*this, BoxOf(rect));
}

void AddDirty(Surface& surface, const Box& box) {
    Box added = Intersect(box, Box{0, 0, surface.width, surface.height});
    if (added.Empty()) return;
    Box current = BoxOf(surface.dirty);
    if (!current.Empty())
        added = Box{std::min(added.left, current.left), std::min(added.top, current.top),
                    std::max(added.right, current.right), std::max(added.bottom, current.bottom)};
    surface.dirty = RectOf(added);
}

}  // namespace platform

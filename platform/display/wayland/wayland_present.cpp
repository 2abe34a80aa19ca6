// Pixels: two wl_shm buffers per window in one shared-memory file, the size
// of the part of the surface that shows. A present fills a buffer the
// compositor has released with the dirty rectangle (and what changed since
// that buffer was last filled), attaches it and damages only that
// rectangle. At a factor other than 1 the viewport gives the surface its
// logical size, so the buffer's pixels are the screen's.
#include "platform/display/wayland/wayland_driver.h"

#include <wayland-client.h>

#include <viewporter-client.h>
#include <wlr-layer-shell-unstable-v1-client.h>
#include <xdg-shell-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::wayland {
namespace {

// Carries a window's pixels to the compositor. Present notes the window layer's surface and gives
// its dirty rectangle to PresentArea, which has EnsureBuffers make or keep the two buffers,
// FillBuffer copy the rows, and then attaches and commits. A buffer is busy from that commit until
// OnBufferReleased; while both are busy, areas gather in the state's waiting rectangle and go out
// at the next release. Each buffer's stale rectangle records what only the other one has been
// given.
WaylandDriver* theDriver = nullptr;

void BufferRelease(void*, wl_buffer* buffer) { theDriver->OnBufferReleased(buffer); }
const wl_buffer_listener kBufferListener = {BufferRelease};

bool Empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// An empty side is left out, not merged: RECT{} joined with {50, 60, 70, 80} stays {50, 60, 70,
// 80} and is not stretched to the origin.
RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT out{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give crossed edges, such as left 20 and right 10; these become
    // RECT{}.
    return Empty(out) ? RECT{} : out;
}

}  // namespace

void WaylandDriver::Present(const NativeWindow& window) {
    NativeState* state = Find(window.window);
    if (state == nullptr || window.surface == nullptr) return;
    // Only the pointer is kept. A release can present from it later, so the surface must stay
    // alive until another is set or the window goes.
    state->pixels = window.surface;
    PresentArea(*state, window.surface->dirty);
}

bool WaylandDriver::EnsureBuffers(NativeState& state) {
    int width = state.shown.right - state.shown.left;
    int height = state.shown.bottom - state.shown.top;
    if (width <= 0 || height <= 0) return false;
    if (state.pool != nullptr && width == state.bufferWidth && height == state.bufferHeight) return true;
    DropBuffers(state);
    // Must be set before a buffer gets its listener, since BufferRelease reaches the driver
    // through it.
    theDriver = this;
    // Four bytes a pixel: 200 by 100 makes 80000 bytes, so the file has 160000 and the second
    // buffer starts at offset 80000.
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    state.fd = memfd_create("devezar-surface", MFD_CLOEXEC);
    if (state.fd < 0) return false;
    if (ftruncate(state.fd, static_cast<off_t>(bytes * 2)) != 0) {
        DropBuffers(state);
        return false;
    }
    state.memory = mmap(nullptr, bytes * 2, PROT_READ | PROT_WRITE, MAP_SHARED, state.fd, 0);
    if (state.memory == MAP_FAILED) {
        // MAP_FAILED is not null, so without this DropBuffers would try to unmap it.
        state.memory = nullptr;
        DropBuffers(state);
        return false;
    }
    state.memorySize = bytes * 2;
    state.pool = wl_shm_create_pool(shm, state.fd, static_cast<int32_t>(bytes * 2));
    for (int i = 0; i < 2; ++i) {
        Buffer& buffer = state.buffers[i];
        buffer.buffer = wl_shm_pool_create_buffer(state.pool, static_cast<int32_t>(bytes) * i, width, height, width * 4,
                                                  WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffer.buffer, &kBufferListener, this);
        buffer.pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(state.memory) + bytes * static_cast<size_t>(i));
        buffer.busy = false;
        // A new buffer holds nothing of the window yet, so its first fill covers all of it,
        // however small the dirty part.
        buffer.stale = RECT{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    }
    state.bufferWidth = width;
    state.bufferHeight = height;
    return true;
}

// Also clears up after a half-finished EnsureBuffers, so each part is tested first. With pool null
// and the sizes at 0, the next EnsureBuffers builds everything anew.
void WaylandDriver::DropBuffers(NativeState& state) {
    for (Buffer& buffer : state.buffers) {
        if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
        buffer = Buffer{};
    }
    if (state.pool != nullptr) wl_shm_pool_destroy(state.pool);
    if (state.memory != nullptr) munmap(state.memory, state.memorySize);
    if (state.fd >= 0) close(state.fd);
    state.pool = nullptr;
    state.memory = nullptr;
    state.memorySize = 0;
    state.fd = -1;
    state.bufferWidth = 0;
    state.bufferHeight = 0;
}

void WaylandDriver::OnBufferReleased(wl_buffer* released) {
    for (NativeState& state : windows) {
        if (!state.used) continue;
        for (Buffer& buffer : state.buffers) {
            if (buffer.buffer != released) continue;
            buffer.busy = false;
            if (!Empty(state.waiting)) {
                // Taken out before the call, as PresentArea may itself write to waiting. The
                // rectangle is in the surface's coordinates, as PresentArea expects.
                RECT waiting = state.waiting;
                state.waiting = RECT{};
                PresentArea(state, waiting);
            }
            return;
        }
    }
}

// Rows of the surface, from `area` (buffer coordinates), into the buffer:
// the surface's words are XRGB already.
void WaylandDriver::FillBuffer(NativeState& state, Buffer& buffer, const RECT& area) {
    const Surface& pixels = *state.pixels;
    int width = area.right - area.left;
    for (int y = area.top; y < area.bottom; ++y) {
        int sourceY = y + state.shown.top;
        int sourceX = area.left + state.shown.left;
        uint32_t* row = buffer.pixels + static_cast<size_t>(y) * static_cast<size_t>(state.bufferWidth) +
                        static_cast<size_t>(area.left);
        // A row that is not wholly inside the surface turns white over its full width. This keeps
        // the copy within bounds when the surface is smaller than the shown part.
        if (sourceY < 0 || sourceY >= pixels.height || sourceX < 0 || sourceX + width > pixels.width) {
            std::fill(row, row + width, 0xFFFFFFFFu);
            continue;
        }
        std::memcpy(row, pixels.Row(sourceY) + sourceX, static_cast<size_t>(width) * sizeof(uint32_t));
    }
}

// The buffer's pixels are the screen's: at a factor other than 1 the
// viewport gives the surface its logical size, or without a viewporter
// the buffer scale where the factor is whole and divides the size. Told
// the compositor only when it changes.
void WaylandDriver::ApplyBufferScale(NativeState& state) {
    double factor = Factor();
    bool viewport = state.viewport != nullptr && factor != 1.0;
    if (viewport) {
        // Compared with what was last sent; Hide sets these to 0, so a new surface is told again.
        if (state.destinationWidth == state.logicalWidth && state.destinationHeight == state.logicalHeight) return;
        wp_viewport_set_destination(state.viewport, state.logicalWidth, state.logicalHeight);
        state.destinationWidth = state.logicalWidth;
        state.destinationHeight = state.logicalHeight;
        return;
    }
    int scale = 1;
    // The protocol wants a buffer size that is a multiple of the scale: at factor 2 a width of 301
    // leaves 1 over, so the scale stays 1.
    if (factor == std::floor(factor) && state.bufferWidth % static_cast<int>(factor) == 0 &&
        state.bufferHeight % static_cast<int>(factor) == 0)
        scale = static_cast<int>(factor);
    if (scale == state.bufferScale) return;
    wl_surface_set_buffer_scale(state.surface, scale);
    state.bufferScale = scale;
}

void WaylandDriver::PresentArea(NativeState& state, RECT area) {
    // A layer or xdg surface may not get a buffer before its first configure; attaching one
    // earlier is a protocol error.
    if (state.surface == nullptr || !state.configured || state.pixels == nullptr) return;
    if (!EnsureBuffers(state)) return;
    RECT bounds{0, 0, static_cast<int16_t>(state.bufferWidth), static_cast<int16_t>(state.bufferHeight)};
    // Moves the area from the surface's coordinates to the buffer's: with shown at left 4, top 30,
    // {10, 40, 60, 80} becomes {6, 10, 56, 50}.
    RECT part = Intersect(
        RECT{static_cast<int16_t>(area.left - state.shown.left), static_cast<int16_t>(area.top - state.shown.top),
             static_cast<int16_t>(area.right - state.shown.left), static_cast<int16_t>(area.bottom - state.shown.top)},
        bounds);
    // With a configure still to be acknowledged it goes on even if nothing changed, because the
    // answer needs a commit.
    if (Empty(part) && !state.ackPending) return;
    Buffer* free = !state.buffers[0].busy ? &state.buffers[0] : !state.buffers[1].busy ? &state.buffers[1] : nullptr;
    if (free == nullptr) {
        // Keeps the whole area unshifted for OnBufferReleased; a pending acknowledgement waits
        // along with it.
        state.waiting = Union(state.waiting, area);
        return;
    }
    Buffer& other = free == &state.buffers[0] ? state.buffers[1] : state.buffers[0];
    // Brings the free buffer up to date. If the last present put P into the other buffer and this
    // one brings Q, both are copied here, but only Q is damaged, as the screen already has P.
    RECT fill = Intersect(Union(part, free->stale), bounds);
    if (!Empty(fill)) FillBuffer(state, *free, fill);
    free->stale = RECT{};
    other.stale = Union(other.stale, part);
    // The acknowledgement must precede the commit, which is what applies the configure it names.
    if (state.ackPending) {
        if (state.layer != nullptr) zwlr_layer_surface_v1_ack_configure(state.layer, state.configureSerial);
        else if (state.xdgSurface != nullptr) xdg_surface_ack_configure(state.xdgSurface, state.configureSerial);
        state.ackPending = false;
    }
    ApplyBufferScale(state);
    wl_surface_attach(state.surface, free->buffer, 0, 0);
    // Damage in buffer pixels needs surface version 4; before that the whole surface is damaged in
    // logical pixels.
    if (!Empty(part) && compositorVersion >= 4)
        wl_surface_damage_buffer(state.surface, part.left, part.top, part.right - part.left, part.bottom - part.top);
    else if (!Empty(part)) wl_surface_damage(state.surface, 0, 0, state.logicalWidth, state.logicalHeight);
    wl_surface_commit(state.surface);
    free->busy = true;
    // With no sync under way this commit's place counts as taken at once; otherwise OnSyncDone
    // moves applied on.
    if (state.sync == nullptr && (state.applied.x != state.committed.x || state.applied.y != state.committed.y)) {
        state.applied = state.committed;
    }
}

}  // namespace platform::wayland

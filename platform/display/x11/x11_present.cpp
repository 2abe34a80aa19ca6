// Pixels: the dirty part of a window's surface goes to its X window, and
// an Expose is answered from the surface without the program. Small parts
// (a clock tick) go straight from the surface's memory through libxcb;
// large ones through a shared-memory image where the server offers it,
// whose completion event would cost a wake-up per tick for small ones.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/display/x11/x11_driver.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xcbext.h>

namespace platform::x11 {
namespace {

constexpr long kSharedMinimumBytes = 64L * 1024;

// shmat answers (void*)-1 for a segment it could not map.
bool SegmentMapped(const char* address) { return reinterpret_cast<std::intptr_t>(address) != -1; }

RECT Intersection(const RECT& a, const RECT& b) {
    RECT result{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
                a.bottom < b.bottom ? a.bottom : b.bottom};
    if (result.right <= result.left || result.bottom <= result.top) return RECT{};
    return result;
}

// An XImage over the surface's own pixels: no copy on our side.
bool DescribeSurface(Surface& surface, int depth, XImage* image) {
    std::memset(image, 0, sizeof *image);
    image->width = surface.width;
    image->height = surface.height;
    image->format = ZPixmap;
    image->data = reinterpret_cast<char*>(surface.pixels.data());
    image->byte_order = HostIsLittleEndian() ? LSBFirst : MSBFirst;
    image->bitmap_unit = 32;
    image->bitmap_bit_order = image->byte_order;
    image->bitmap_pad = 32;
    image->depth = depth;
    image->bytes_per_line = surface.width * 4;
    image->bits_per_pixel = 32;
    image->red_mask = 0xFF0000;
    image->green_mask = 0xFF00;
    image->blue_mask = 0xFF;
    if (XInitImage(image) != 0) return true;
    *image = XImage{};
    return false;
}

}  // namespace

void X11Driver::Present(const NativeWindow& window) {
    NativeState* state = Find(window.window);
    if (state == nullptr || window.surface == nullptr) return;
    connectionUsed = true;
    state->surface = window.surface;
    PutSurface(*state, window.surface->dirty);
}

// `part` is in surface coordinates; what lies outside the shown part (a
// dialog's own caption and frame) is not on screen.
void X11Driver::PutSurface(NativeState& state, const RECT& part) {
    Surface* surface = state.surface;
    if (!state.mapped || surface == nullptr || surface->width <= 0 || surface->height <= 0) return;
    RECT whole{0, 0, static_cast<int16_t>(surface->width), static_cast<int16_t>(surface->height)};
    RECT area = Intersection(Intersection(part, state.shown), whole);
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    if (static_cast<long>(width) * height * 4 >= kSharedMinimumBytes && PutShared(state, area)) return;
    if (!pixelFormat.asIs) {
        PutConverted(state, area);
        return;
    }
    if (PutRows(state, area)) return;
    XImage* image = SurfaceImage(state);
    if (image == nullptr) return;
    XPutImage(display, state.xid, gc, image, area.left, area.top, area.left - state.shown.left,
              area.top - state.shown.top, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
}

// The rows of `area` as they lie in the surface, handed to libxcb in one
// request: XPutImage would build it through its general image code under
// its lock, copy each row into its buffer and allocate a buffer of its own
// for a part larger than that. Where the window shows the surface's whole
// width, a part that covers most of it is widened to whole rows, which lie
// in the surface as one run of memory: one piece, which libxcb writes as it
// is when it is longer than its buffer (the server is given at most a third
// more pixels, ones it shows already). A narrower part goes row by row,
// which libxcb copies into its buffer: the instructions that costs (under
// a thousand for a clock's tick) are far less than the server's time for
// the columns beside the part, which whole rows would make it read and copy.
// The request stays under the size from which the shared image takes a
// part, and the rows under what one write may gather.
bool X11Driver::PutRows(NativeState& state, RECT area) {
    constexpr int kMaxRows = 64;
    const Surface& surface = *state.surface;
    bool wholeWidthShown = state.shown.left == 0 && state.shown.right == surface.width;
    if (wholeWidthShown && (area.right - area.left) * 4 >= surface.width * 3) {
        area.left = 0;
        area.right = static_cast<int16_t>(surface.width);
    }
    int width = area.right - area.left;
    int rows = area.bottom - area.top;
    long bytes = static_cast<long>(width) * rows * 4;
    if (!directPut || rows > kMaxRows || bytes >= kSharedMinimumBytes ||
        bytes + static_cast<long>(sizeof(xcb_put_image_request_t)) > maxRequestBytes)
        return false;
    // The GC is Xlib's, which may hold changes back until its next request
    // that uses it; the only change ever made (the foreground, in
    // FillBeyondSurface) is followed by a fill that sends it, and plays no
    // part in PutImage anyway.
    xcb_put_image_request_t header{};
    header.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    header.drawable = static_cast<xcb_drawable_t>(state.xid);
    header.gc = static_cast<xcb_gcontext_t>(XGContextFromGC(gc));
    header.width = static_cast<uint16_t>(width);
    header.height = static_cast<uint16_t>(rows);
    header.dst_x = static_cast<int16_t>(area.left - state.shown.left);
    header.dst_y = static_cast<int16_t>(area.top - state.shown.top);
    header.depth = static_cast<uint8_t>(depth);
    // libxcb may use the two pieces before the ones it is given; the one
    // after the header is its padding (none: the header is whole words).
    iovec pieces[2 + 2 + kMaxRows];
    pieces[2] = iovec{&header, sizeof header};
    pieces[3] = iovec{nullptr, 0};
    int count = 2;
    if (width == surface.width) {
        pieces[4] = iovec{const_cast<Pixel*>(surface.Row(area.top)), static_cast<size_t>(bytes)};
        count = 3;
    } else {
        for (int row = 0; row < rows; ++row)
            pieces[2 + count++] = iovec{const_cast<Pixel*>(surface.Row(area.top + row) + area.left),
                                        static_cast<size_t>(width) * 4};
    }
    xcb_protocol_request_t request{static_cast<size_t>(count), nullptr, XCB_PUT_IMAGE, 1};
    xcb_send_request(connection, 0, pieces + 2, &request);
    xcbQueued = true;
    return true;
}

// The surface described once for XPutImage, and again when it is another
// surface or the same one re-sized.
XImage* X11Driver::SurfaceImage(NativeState& state) {
    Surface& surface = *state.surface;
    XImage& image = state.surfaceImage;
    if (image.data == reinterpret_cast<char*>(surface.pixels.data()) && image.width == surface.width &&
        image.height == surface.height && image.depth == depth)
        return &image;
    return DescribeSurface(surface, depth, &image) ? &image : nullptr;
}

bool X11Driver::PutShared(NativeState& state, const RECT& area) {
    int shownWidth = state.shown.right - state.shown.left;
    int shownHeight = state.shown.bottom - state.shown.top;
    if (!sharedMemory || state.shared.busy) return false;
    if (state.shared.image == nullptr && !MakeShared(state, shownWidth, shownHeight)) return false;
    XImage* image = state.shared.image;
    const Surface& surface = *state.surface;
    int x = area.left - state.shown.left;
    int width = area.right - area.left;
    if (!pixelFormat.asIs) ConvertArea(pixelFormat, surface, area, image, x, area.top - state.shown.top);
    else
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(
                image->data + static_cast<long>(y - state.shown.top) * image->bytes_per_line + static_cast<long>(x) * 4,
                surface.Row(y) + area.left, static_cast<size_t>(width) * 4);
    XShmPutImage(display, state.xid, gc, image, x, area.top - state.shown.top, x, area.top - state.shown.top,
                 static_cast<unsigned int>(width), static_cast<unsigned int>(area.bottom - area.top), True);
    state.shared.busy = true;
    return true;
}

// A visual that takes other pixels than the surface's gets them converted
// into an image of the shown part's size, at the same place.
bool X11Driver::PutConverted(NativeState& state, const RECT& area) {
    XImage* image = ConvertedImage(state);
    if (image == nullptr) return false;
    int x = area.left - state.shown.left, y = area.top - state.shown.top;
    ConvertArea(pixelFormat, *state.surface, area, image, x, y);
    XPutImage(display, state.xid, gc, image, x, y, x, y, static_cast<unsigned int>(area.right - area.left),
              static_cast<unsigned int>(area.bottom - area.top));
    return true;
}

XImage* X11Driver::ConvertedImage(NativeState& state) {
    int width = state.shown.right - state.shown.left;
    int height = state.shown.bottom - state.shown.top;
    XImage& image = state.convertedImage;
    if (width <= 0 || height <= 0) return nullptr;
    if (image.width == width && image.height == height && image.data != nullptr) return &image;
    int bytesPerLine = (width * pixelFormat.bitsPerPixel + 31) / 32 * 4;
    state.converted.assign(static_cast<size_t>(bytesPerLine) * height, 0);
    std::memset(&image, 0, sizeof image);
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = state.converted.data();
    image.byte_order = HostIsLittleEndian() ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = bytesPerLine;
    image.bits_per_pixel = pixelFormat.bitsPerPixel;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    if (XInitImage(&image) == 0) {
        image = XImage{};
        return nullptr;
    }
    return &image;
}

// A segment the size of the shown part; a server that cannot attach it
// (a remote one) turns shared memory off for the whole run.
bool X11Driver::MakeShared(NativeState& state, int width, int height) {
    SharedImage& shared = state.shared;
    shared.image = XShmCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, nullptr, &shared.segment,
                                   static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    if (shared.image == nullptr) return false;
    shared.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shared.image->bytes_per_line) * height,
                                  IPC_CREAT | 0600);
    if (shared.segment.shmid < 0) {
        XDestroyImage(shared.image);
        shared.image = nullptr;
        sharedMemory = false;
        return false;
    }
    shared.segment.shmaddr = shared.image->data = static_cast<char*>(shmat(shared.segment.shmid, nullptr, 0));
    shared.segment.readOnly = False;
    TakeErrorCode();
    bool attached = SegmentMapped(shared.segment.shmaddr) && XShmAttach(display, &shared.segment);
    XSync(display, False);
    attached = attached && TakeErrorCode() == 0;
    // Marked for removal now, so the segment goes when both sides let go,
    // however the program ends.
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (SegmentMapped(shared.segment.shmaddr)) shmdt(shared.segment.shmaddr);
        shared.image->data = nullptr;
        XDestroyImage(shared.image);
        shared = SharedImage{};
        sharedMemory = false;
        return false;
    }
    return true;
}

void X11Driver::DropShared(NativeState& state) {
    SharedImage& shared = state.shared;
    if (shared.image == nullptr) return;
    XShmDetach(display, &shared.segment);
    XSync(display, False);
    shmdt(shared.segment.shmaddr);
    shared.image->data = nullptr;
    XDestroyImage(shared.image);
    shared = SharedImage{};
}

void X11Driver::SharedDone(const XEvent& xevent) {
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(xevent);
    if (NativeState* state = FindX(done.drawable)) state->shared.busy = false;
}

void X11Driver::Repaint(const XExposeEvent& expose) {
    NativeState* state = FindX(expose.window);
    if (state == nullptr) return;
    RECT part{static_cast<int16_t>(expose.x + state->shown.left), static_cast<int16_t>(expose.y + state->shown.top),
              static_cast<int16_t>(expose.x + expose.width + state->shown.left),
              static_cast<int16_t>(expose.y + expose.height + state->shown.top)};
    PutSurface(*state, part);
    if (expose.x + expose.width > state->shown.right - state->shown.left ||
        expose.y + expose.height > state->shown.bottom - state->shown.top)
        FillBeyondSurface(*state);
}

// The part of the X window beyond the surface takes the colour of the
// surface's last pixel, the window's background.
void X11Driver::FillBeyondSurface(NativeState& state) {
    int width = state.shown.right - state.shown.left;
    int height = state.shown.bottom - state.shown.top;
    const Surface* surface = state.surface;
    if (!state.mapped || surface == nullptr || width <= 0 || height <= 0 || state.shown.right > surface->width ||
        state.shown.bottom > surface->height)
        return;
    if (state.actualWidth <= width && state.actualHeight <= height) return;
    Pixel corner = surface->Row(state.shown.bottom - 1)[state.shown.right - 1];
    XSetForeground(display, gc, pixelFormat.asIs ? corner : pixelFormat.Convert(corner));
    if (state.actualWidth > width)
        XFillRectangle(display, state.xid, gc, width, 0, static_cast<unsigned int>(state.actualWidth - width),
                       static_cast<unsigned int>(state.actualHeight > height ? state.actualHeight : height));
    if (state.actualHeight > height)
        XFillRectangle(display, state.xid, gc, 0, height, static_cast<unsigned int>(width),
                       static_cast<unsigned int>(state.actualHeight - height));
}

}  // namespace platform::x11

// Filling, framing and inverting rectangles, single pixels and icons: what
// the window frame and the controls draw besides text and lines. Every call
// clips to the DC's drawable area and marks what it touched dirty.
#include <algorithm>

#include "platform/gdi/internal.h"
#include "platform/metrics.h"

namespace platform {

// Succeeds for a DC without a surface too, with an empty area, so callers that touch the surface
// directly must test it for null. For a bad handle the canvas is left as it was.
bool OpenCanvas(HDC handle, Canvas* canvas) {
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return false;
    canvas->dc = dc;
    canvas->surface = dc->target.surface;
    canvas->area = DrawableArea(*dc);
    return true;
}

// With a null surface the area is all zeros and the intersection is empty, so the early return
// also keeps the surface from being dereferenced.
void Canvas::Fill(const Box& box, COLORREF color) {
    Box clipped = Intersect(ToSurface(*dc, box), area);
    if (clipped.Empty()) return;
    FillBox(*surface, clipped, PixelFromColor(color));
    MarkDirty(*surface, clipped);
}

void Canvas::Invert(const Box& box) {
    Box clipped = Intersect(ToSurface(*dc, box), area);
    if (clipped.Empty()) return;
    InvertBox(*surface, clipped);
    MarkDirty(*surface, clipped);
}

// Takes DC coordinates and checks them against the area, which is in surface coordinates. It marks
// nothing dirty; whoever writes through the pointer has to do that.
Pixel* Canvas::PixelAt(int x, int y) {
    int surfaceX = x + dc->target.originX;
    int surfaceY = y + dc->target.originY;
    if (surfaceX < area.left || surfaceX >= area.right || surfaceY < area.top || surfaceY >= area.bottom)
        return nullptr;
    return surface->Row(surfaceY) + surfaceX;
}

// The four sides of a rectangle, one pixel wide, with no pixel in two of them.
void Canvas::Frame(const Box& box, COLORREF color) {
    if (box.Empty()) return;
    Fill(Box{box.left, box.top, box.right, box.top + 1}, color);
    // A box one pixel high is already covered by the top side. The left and right sides then come
    // out empty, as they start at top + 1 and end at bottom - 1.
    if (box.bottom - 1 > box.top) Fill(Box{box.left, box.bottom - 1, box.right, box.bottom}, color);
    Fill(Box{box.left, box.top + 1, box.left + 1, box.bottom - 1}, color);
    // Skipped for a box one pixel wide, where the left side covers the column. A 5 by 4 box gets 5
    // + 5 + 2 + 2 = 14 pixels, each filled once.
    if (box.right - 1 > box.left) Fill(Box{box.right - 1, box.top + 1, box.right, box.bottom - 1}, color);
}

// Hair lines of the controls and frames are one pixel at factor 1 and grow
// with the scale factor, so they stay as heavy as the text beside them.
void DrawEdge3d(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
    Canvas canvas;
    Box box = BoxOf(rect);
    if (!OpenCanvas(dc, &canvas) || box.Empty()) return;
    int line = BorderWidth();
    // The top side stops short of the right edge and the left side short of the bottom, so the top
    // right and bottom left corners take the bottomRight colour.
    canvas.Fill(Box{box.left, box.top, box.right - line, box.top + line}, topLeft);
    canvas.Fill(Box{box.left, box.top + line, box.left + line, box.bottom - line}, topLeft);
    canvas.Fill(Box{box.left, box.bottom - line, box.right, box.bottom}, bottomRight);
    canvas.Fill(Box{box.right - line, box.top, box.right, box.bottom - line}, bottomRight);
}

namespace {

// The dots are squares of the line's width.
void InvertDots(Canvas& canvas, int left, int top, int right, int bottom, int line) {
    // The pattern is a chessboard fixed to the DC's coordinates and not to the rectangle, so the
    // dots of neighbouring sides line up at the corners. With a line of 2, x values 0 and 1 share
    // a square and 2 and 3 the next. The line must be at least 1, since it divides; marking dirty
    // is left to the caller.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (((x / line + y / line) & 1) == 0)
                if (Pixel* pixel = canvas.PixelAt(x, y)) *pixel ^= 0x00FFFFFFu;
}

}  // namespace

}  // namespace platform

using namespace platform;

// Returns 0 only for a null rectangle, a bad DC or a bad brush. A hollow brush or a DC without a
// surface draws nothing and still counts as success.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Canvas canvas;
    COLORREF color = 0;
    bool valid = false;
    if (rect == nullptr || !OpenCanvas(dc, &canvas)) return 0;
    bool solid = ResolveBrush(brush, &color, &valid);
    if (!valid) return 0;
    if (solid && canvas.surface != nullptr) canvas.Fill(BoxOf(*rect), color);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Canvas canvas;
    COLORREF color = 0;
    bool valid = false;
    if (rect == nullptr || !OpenCanvas(dc, &canvas)) return 0;
    bool solid = ResolveBrush(brush, &color, &valid);
    if (!valid) return 0;
    Box box = BoxOf(*rect);
    // Rings are added inwards, so the frame never leaves the rectangle; once a small one is used
    // up, Frame returns at once for the empty rings.
    for (int ring = 0; ring < BorderWidth() && solid && canvas.surface != nullptr; ++ring)
        canvas.Frame(Box{box.left + ring, box.top + ring, box.right - ring, box.bottom - ring}, color);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    Canvas canvas;
    if (rect == nullptr || !OpenCanvas(dc, &canvas)) return FALSE;
    if (canvas.surface != nullptr) canvas.Invert(BoxOf(*rect));
    return TRUE;
}

// Every other pixel of the outline is inverted, so drawing the same focus
// rectangle again takes it away.
void DrawFocusRect(HDC dc, const RECT* rect) {
    Canvas canvas;
    if (rect == nullptr || !OpenCanvas(dc, &canvas) || canvas.surface == nullptr) return;
    Box box = BoxOf(*rect);
    if (box.Empty()) return;
    // The line is held to half of each dimension, rounded up. A rectangle one pixel across gives
    // (1 + 1) / 2 = 1, so this limit never brings the divisor in InvertDots down to 0.
    int line = std::min({BorderWidth(), (box.right - box.left + 1) / 2, (box.bottom - box.top + 1) / 2});
    InvertDots(canvas, box.left, box.top, box.right, box.top + line, line);
    // When the top strip already covers the full height, a second pass would invert the same dots
    // back and wipe them out.
    if (box.bottom - line > box.top) InvertDots(canvas, box.left, box.bottom - line, box.right, box.bottom, line);
    InvertDots(canvas, box.left, box.top + line, box.left + line, box.bottom - line, line);
    if (box.right - line > box.left)
        InvertDots(canvas, box.right - line, box.top + line, box.right, box.bottom - line, line);
    // One mark for the whole rectangle replaces a mark for each dot.
    MarkDirty(*canvas.surface, Intersect(ToSurface(*canvas.dc, box), canvas.area));
}

// Returns the colour without its top byte, or CLR_INVALID if the pixel lies outside the drawable
// area and nothing was drawn.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Canvas canvas;
    if (!OpenCanvas(dc, &canvas)) return CLR_INVALID;
    Pixel* pixel = canvas.surface != nullptr ? canvas.PixelAt(x, y) : nullptr;
    if (pixel == nullptr) return CLR_INVALID;
    *pixel = PixelFromColor(color);
    canvas.surface->MarkDirty(RectOf(ToSurface(*canvas.dc, Box{x, y, x + 1, y + 1})));
    return color & 0x00FFFFFFu;
}

// Reads are clipped like writes: a pixel outside the DC's clip gives CLR_INVALID even if the
// surface has it.
COLORREF GetPixel(HDC dc, int x, int y) {
    Canvas canvas;
    if (!OpenCanvas(dc, &canvas)) return CLR_INVALID;
    Pixel* pixel = canvas.surface != nullptr ? canvas.PixelAt(x, y) : nullptr;
    return pixel != nullptr ? ColorFromPixel(*pixel) : CLR_INVALID;
}

// Draws at the icon's own size, without scaling, and fails only for a bad icon or DC.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    Canvas canvas;
    GdiObject* object = LookupObject(HandleValue(icon), ObjectKind::Icon);
    if (object == nullptr || !OpenCanvas(dc, &canvas)) return FALSE;
    if (canvas.surface == nullptr) return TRUE;
    const IconData& data = object->icon;
    for (int row = 0; row < data.height; ++row) {
        const Pixel* source = data.pixels + static_cast<size_t>(row) * data.width;
        for (int column = 0; column < data.width; ++column) {
            // The top byte of an icon pixel is its coverage. BlendPixel weights the colour by it,
            // so icon colours are expected not to be multiplied by alpha beforehand. At 0 the
            // pixel is skipped, and at 255 the icon's colour replaces what was there.
            unsigned alpha = source[column] >> 24;
            Pixel* pixel = alpha != 0 ? canvas.PixelAt(x + column, y + row) : nullptr;
            if (pixel != nullptr) *pixel = BlendPixel(*pixel, source[column], alpha);
        }
    }
    // The icon's whole rectangle is marked, transparent pixels included, after clipping to the
    // drawable area.
    MarkDirty(*canvas.surface,
              Intersect(ToSurface(*canvas.dc, Box{x, y, x + data.width, y + data.height}), canvas.area));
    return TRUE;
}

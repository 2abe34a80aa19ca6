// Lines and outlined rectangles with the selected pen. A line covers the
// pixels from its start up to, not including, its end, so a closed path of
// lines touches each pixel once. Dotted pens draw every other pixel, filling
// the gaps with the background colour in opaque mode.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/internal.h"

namespace platform {
namespace {

// Coordinates are 16-bit in the classic interface; holding them there keeps
// a wild value from walking a line for billions of pixels.
int Coordinate(int value) { return std::clamp(value, -32768, 32767); }

struct PenStroke {
    Canvas& canvas;
    PenData pen;
    int step = 0;

    void Plot(int x, int y) {
        bool on = pen.style != PS_DOT || step % 2 == 0;
        ++step;
        if (!on && canvas.dc->backgroundMode != OPAQUE) return;
        Pixel pixel = PixelFromColor(on ? pen.color : canvas.dc->background);
        if (pen.width <= 1) {
            if (Pixel* target = canvas.PixelAt(x, y)) *target = pixel;
            return;
        }
        int start = -pen.width / 2;
        for (int dy = start; dy < start + pen.width; ++dy)
            for (int dx = start; dx < start + pen.width; ++dx)
                if (Pixel* target = canvas.PixelAt(x + dx, y + dy)) *target = pixel;
    }
};

void DrawLine(Canvas& canvas, const PenData& pen, int fromX, int fromY, int toX, int toY) {
    if (pen.style == PS_NULL || canvas.surface == nullptr) return;
    PenStroke stroke{canvas, pen};
    int dx = std::abs(toX - fromX);
    int dy = -std::abs(toY - fromY);
    int stepX = fromX < toX ? 1 : -1;
    int stepY = fromY < toY ? 1 : -1;
    int error = dx + dy;
    for (int x = fromX, y = fromY; x != toX || y != toY;) {
        stroke.Plot(x, y);
        int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
    int reach = pen.width / 2 + 1;
    Box bounds{std::min(fromX, toX) - reach, std::min(fromY, toY) - reach, std::max(fromX, toX) + reach,
               std::max(fromY, toY) + reach};
    MarkDirty(*canvas.surface, Intersect(ToSurface(*canvas.dc, bounds), canvas.area));
}

PenData SelectedPen(const DeviceContext& dc) {
    GdiObject* pen = LookupObject(HandleValue(dc.pen), ObjectKind::Pen);
    assert(pen != nullptr);
    return pen != nullptr ? pen->pen : PenData{PS_NULL, 1, 0};
}

// A solid pen's outline lies inside the rectangle, as wide as the pen.
void OutlineSolid(Canvas& canvas, const Box& box, const PenData& pen) {
    for (int ring = 0; ring < pen.width; ++ring) {
        Box inner{box.left + ring, box.top + ring, box.right - ring, box.bottom - ring};
        if (inner.Empty()) break;
        canvas.Frame(inner, pen.color);
    }
}

void OutlineDotted(Canvas& canvas, const Box& box, const PenData& pen) {
    int right = box.right - 1;
    int bottom = box.bottom - 1;
    DrawLine(canvas, pen, box.left, box.top, right, box.top);
    DrawLine(canvas, pen, right, box.top, right, bottom);
    DrawLine(canvas, pen, right, bottom, box.left, bottom);
    DrawLine(canvas, pen, box.left, bottom, box.left, box.top);
}

}  // namespace
}  // namespace platform

using namespace platform;

DWORD MoveTo(HDC dc, int x, int y) {
    DeviceContext* context = LookupDc(dc);
    if (context == nullptr) return 0;
    DWORD previous = static_cast<DWORD>(MAKELONG(static_cast<WORD>(context->penX), static_cast<WORD>(context->penY)));
    context->penX = Coordinate(x);
    context->penY = Coordinate(y);
    return previous;
}

BOOL LineTo(HDC dc, int x, int y) {
    Canvas canvas;
    if (!OpenCanvas(dc, &canvas)) return FALSE;
    x = Coordinate(x);
    y = Coordinate(y);
    DrawLine(canvas, SelectedPen(*canvas.dc), canvas.dc->penX, canvas.dc->penY, x, y);
    canvas.dc->penX = x;
    canvas.dc->penY = y;
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Canvas canvas;
    if (!OpenCanvas(dc, &canvas)) return FALSE;
    Box box{left, top, right, bottom};
    if (box.Empty() || canvas.surface == nullptr) return TRUE;
    PenData pen = SelectedPen(*canvas.dc);
    int inset = pen.style == PS_NULL ? 0 : pen.width;
    COLORREF color = 0;
    bool valid = false;
    if (ResolveBrush(canvas.dc->brush, &color, &valid))
        canvas.Fill(Box{left + inset, top + inset, right - inset, bottom - inset}, color);
    if (pen.style == PS_SOLID) OutlineSolid(canvas, box, pen);
    else if (pen.style == PS_DOT) OutlineDotted(canvas, box, pen);
    return TRUE;
}

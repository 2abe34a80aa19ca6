// The rectangle helpers of the classic interface. A rectangle includes its
// left and top edges and excludes its right and bottom ones; one whose right
// is not past its left, or bottom past its top, is empty.
#include <algorithm>

#include "platform/gdi/internal.h"

using platform::Box;
using platform::BoxOf;
using platform::RectOf;

// Boxes do the arithmetic here: each function that combines or moves rectangles turns its RECTs
// into Box values, works on those, and stores the outcome with RectOf. Inputs are read in full
// before the result is written, so the result may be one of the operands. A null pointer gives
// FALSE and writes nothing, except in the emptiness test, where null counts as empty.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RectOf(Box{left, top, right, bottom});
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) { return rect == nullptr || BoxOf(*rect).Empty() ? TRUE : FALSE; }

BOOL PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) return FALSE;
    // An empty rectangle needs no test of its own: with right <= left no x can pass both
    // comparisons.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL IntersectRect(RECT* result, const RECT* first, const RECT* second) {
    if (result == nullptr || first == nullptr || second == nullptr) return FALSE;
    // The intersection is stored even when it is empty; only the return value tells the two cases
    // apart.
    Box box = Intersect(BoxOf(*first), BoxOf(*second));
    *result = RectOf(box);
    return box.Empty() ? FALSE : TRUE;
}

BOOL UnionRect(RECT* result, const RECT* first, const RECT* second) {
    if (result == nullptr || first == nullptr || second == nullptr) return FALSE;
    Box a = BoxOf(*first);
    Box b = BoxOf(*second);
    // An empty operand is left out, or its corners would stretch the union: {0,0,0,0} with
    // {10,10,20,20} gives {10,10,20,20}, not {0,0,20,20}.
    Box box = a.Empty()   ? b
              : b.Empty() ? a
                          : Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                                std::max(a.bottom, b.bottom)};
    *result = box.Empty() ? RECT{} : RectOf(box);
    return box.Empty() ? FALSE : TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    *rect = RectOf(Box{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy});
    return TRUE;
}

// Negative amounts shrink, and the edges may cross: {0,0,10,10} by -6 becomes {6,6,4,4}, which
// counts as empty.
BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    *rect = RectOf(Box{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy});
    return TRUE;
}

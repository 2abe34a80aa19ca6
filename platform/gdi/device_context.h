// How the window system hands a piece of a surface to GDI: a DC is a surface,
// an origin and a clip rectangle, plus the drawing attributes GDI keeps.
#pragma once

#include "platform/gdi.h"
#include "platform/gdi/surface.h"

namespace platform {

constexpr int kMaxDeviceContexts = 32;
// Brushes, pens, fonts and icons, stock ones included. The clock with its
// deepest dialogs open holds about 45: the stock objects, a font per open
// dialog and message box, the background, preview and calendar brushes and
// the cached icons.
constexpr int kMaxGdiObjects = 128;

struct DcTarget {
    Surface* surface = nullptr;
    int originX = 0;  // surface coordinates of the DC's (0, 0)
    int originY = 0;
    RECT clip{};  // surface coordinates; drawing never leaves it
};

// A DC with the default attributes: the system font, opaque background mode,
// white background, black text, the white brush and the black pen. Zero when
// every DC is taken.
HDC AcquireDc(const DcTarget& target);
// Returns the DC to the pool; false for a handle that is not in use.
bool ReleaseDcHandle(HDC dc);
bool IsDcInUse(HDC dc);
int DcsInUse();
// A window that is destroyed while a DC of it is held leaves that DC drawing
// nowhere instead of into freed pixels. A re-sized surface needs nothing:
// every call clips to the surface's size at the time.
void DetachDcsFromSurface(const Surface* surface);

// Objects a registered class names (its background brush) cannot be deleted
// until the class lets go of them.
void RetainObject(HGDIOBJ object);
void ReleaseObject(HGDIOBJ object);

// A one-pixel 3-D edge: top and left sides in one colour, bottom and right
// in the other. Buttons and sunken fields draw two of them, one inside the
// other.
void DrawEdge3d(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

// The free share of the object table, 0-100.
UINT FreeGdiPercent();
int GdiObjectsInUse();

// A font of the desktop's sans face at a point size (96 dots per inch), for
// the dialog manager's template fonts. Faces named like the classic dialog
// fonts ("MS Sans Serif", "Helv", "System") map to the sans face.
HFONT CreateFontForFace(const char* faceName, int pointSize, bool bold);

// An icon made from 0xAARRGGBB pixels (alpha 0 is transparent); the pixels
// must stay valid for the icon's life, which DeleteObject(AsObject(icon)) ends.
HICON CreateIconFromPixels(int width, int height, const Pixel* pixels);
bool GetIconSize(HICON icon, int* width, int* height);
// The icon's 0xAARRGGBB pixels, row after row (null for a handle that is no icon).
const Pixel* GetIconPixels(HICON icon);

}  // namespace platform

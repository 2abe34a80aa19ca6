// The painting interface: GDI objects (brushes, pens, fonts), device
// contexts and the drawing calls that windows and controls use. Colours are
// 0x00BBGGRR values. Handles of every kind live in one fixed object table;
// its share of free slots is the free GDI resources figure.
#pragma once

#include "platform/types.h"

enum class HPEN : uint16_t {};
enum class HFONT : uint16_t {};

struct POINT {
    int16_t x;
    int16_t y;
};

struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

struct TEXTMETRIC {
    int16_t height;  // ascent + descent
    int16_t ascent;
    int16_t descent;
    int16_t internalLeading;
    int16_t externalLeading;
    int16_t averageCharWidth;
    int16_t maxCharWidth;
};

// What a colour query answers for a bad DC or a point outside it.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_VAR_FONT = 12;  // the dialog font
constexpr int SYSTEM_FONT = 13;    // the bold caption font

// System colours.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// DrawText formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
// Deleting a stock object, an object twice, one still selected into a DC or
// one that a registered class names is refused (FALSE) and logged.
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HPEN pen);
BOOL DeleteObject(HFONT font);
HGDIOBJ GetStockObject(int object);
HBRUSH GetStockBrush(int object);
HPEN GetStockPen(int object);
HFONT GetStockFont(int object);

// The same handle seen as a generic object, and back.
constexpr HGDIOBJ AsObject(HBRUSH brush) { return HGDIOBJ{HandleValue(brush)}; }
constexpr HGDIOBJ AsObject(HPEN pen) { return HGDIOBJ{HandleValue(pen)}; }
constexpr HGDIOBJ AsObject(HFONT font) { return HGDIOBJ{HandleValue(font)}; }
constexpr HGDIOBJ AsObject(HICON icon) { return HGDIOBJ{HandleValue(icon)}; }

COLORREF GetSysColor(int index);

// Selecting returns the object that was selected before (zero on failure).
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HPEN SelectObject(HDC dc, HPEN pen);
HFONT SelectObject(HDC dc, HFONT font);

COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // returns the previous mode, 0 on failure
int GetBkMode(HDC dc);

// Wherever a brush is taken, a system colour index plus one (COLOR_WINDOW + 1)
// stands for a brush of that colour.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void DrawFocusRect(HDC dc, const RECT* rect);  // dotted, drawn by inverting
BOOL InvertRect(HDC dc, const RECT* rect);
// Lines with the selected pen: MoveTo returns the old position (x low, y high).
DWORD MoveTo(HDC dc, int x, int y);
BOOL LineTo(HDC dc, int x, int y);
// Filled with the selected brush, outlined with the selected pen.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // 0xFFFFFFFF outside the DC
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// Text is UTF-8; an invalid byte draws a replacement mark. Opaque mode fills
// the text's cell with the background colour first.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
DWORD GetTextExtent(HDC dc, const char* text, int count);  // width low, height high
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// A negative count means the text runs to its NUL. Returns the height drawn.
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);

// Rectangles.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(RECT* result, const RECT* first, const RECT* second);
BOOL UnionRect(RECT* result, const RECT* first, const RECT* second);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);

namespace platform {

// The faces of the stock fonts chosen before the display is opened: on a
// first run that loads fontconfig's configuration, which goes again before
// the display's connection, the windows and the faces' glyphs take their
// memory, so that a first start's peak is the larger of the two, not their
// sum. Later fonts of the same requests find their faces remembered.
void ChooseStockFaces();

}  // namespace platform

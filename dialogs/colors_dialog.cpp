// The colours dialog (500): the clock's text and background colours, each
// one of the sixteen of the palette, chosen on two scroll bars and shown in a
// preview that paints through WM_CTLCOLOR.
//
// The preview brush belongs to the dialog while it runs: re-made at every
// scroll of the background bar, handed to the clock on OK, deleted on Cancel.
// It is never 0 while the dialog runs, and 0 once OK or Cancel has ended it,
// so a message that still reaches the ended dialog (an alarm box open under
// it keeps it on screen a moment longer) finds 0 and does nothing: no brush
// is used or deleted twice.
#include <cstdint>

#include "dialogs/dialogs.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "resources/kezdlg.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace {

constexpr int16_t kLastColor = 15;
constexpr UINT kWarningBeep = 0x30;

COLORREF PaletteColor(int16_t index) { return Palette16[index & 15]; }

bool ColorsRunning() { return app.colorsPreviewBrush != HBRUSH{}; }

// A dialog whose brush cannot be made could show no preview and hand the
// clock nothing on OK: it says so and ends as if cancelled.
BOOL ColorsOnInit(HWND dialog) {
    HWND textBar = GetDlgItem(dialog, kColorsTextBar);
    HWND backBar = GetDlgItem(dialog, kColorsBackgroundBar);
    SetScrollRange(textBar, SB_CTL, 0, kLastColor, FALSE);
    SetScrollRange(backBar, SB_CTL, 0, kLastColor, FALSE);
    app.colorsTextIndex = app.textColorIndex;
    app.colorsBackIndex = app.backColorIndex;
    SetScrollPos(textBar, SB_CTL, app.colorsTextIndex, FALSE);
    SetScrollPos(backBar, SB_CTL, app.colorsBackIndex, FALSE);
    app.colorsPreviewBrush = CreateSolidBrush(PaletteColor(app.colorsBackIndex));
    if (!ColorsRunning()) {
        MessageBeep(kWarningBeep);
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

BOOL ColorsOnControlColor(HWND dialog, HDC dc, HWND control) {
    if (control != GetDlgItem(dialog, kColorsPreview)) return FALSE;
    SetTextColor(dc, PaletteColor(app.colorsTextIndex));
    SetBkColor(dc, PaletteColor(app.colorsBackIndex));
    return static_cast<BOOL>(HandleValue(app.colorsPreviewBrush));
}

// The arrows step one colour and stop at the ends; dragging the thumb takes
// its position; the shaft and the thumb's release change nothing.
int16_t SteppedIndex(int16_t index, WPARAM code, WORD thumb) {
    switch (code) {
        case SB_LINEDOWN: return index < kLastColor ? static_cast<int16_t>(index + 1) : index;
        case SB_LINEUP: return index > 0 ? static_cast<int16_t>(index - 1) : index;
        case SB_THUMBTRACK: return thumb <= kLastColor ? static_cast<int16_t>(thumb) : kLastColor;
        default: return index;
    }
}

// The new brush is made before the old one goes, so that when the GDI table
// is full the old brush stays with the colour it was made for.
bool RemakePreviewBrush() {
    HBRUSH brush = CreateSolidBrush(PaletteColor(app.colorsBackIndex));
    if (brush == HBRUSH{}) {
        MessageBeep(kWarningBeep);
        return false;
    }
    DeleteObject(app.colorsPreviewBrush);
    app.colorsPreviewBrush = brush;
    return true;
}

BOOL ColorsOnScroll(HWND dialog, WPARAM code, LPARAM lParam) {
    if (!ColorsRunning()) return TRUE;
    HWND bar{HIWORD(static_cast<DWORD>(lParam))};
    bool textBar = bar == GetDlgItem(dialog, kColorsTextBar);
    int16_t* target = textBar ? &app.colorsTextIndex : &app.colorsBackIndex;
    int16_t before = *target;
    *target = SteppedIndex(*target, code, LOWORD(static_cast<DWORD>(lParam)));
    if (!textBar && !RemakePreviewBrush()) *target = before;
    SetScrollPos(bar, SB_CTL, *target, TRUE);
    InvalidateRect(GetDlgItem(dialog, kColorsPreview), nullptr, FALSE);
    return TRUE;
}

// The clock takes the preview brush; the one it had goes at once (unless its
// window class still names it). The clock is all frame: its client area is
// invalidated as ever, and its frame too, so that the whole clock shows the
// new colours at once, not only its text from the next tick.
BOOL ColorsOnOk(HWND dialog) {
    if (!ColorsRunning()) return TRUE;
    app.textColorIndex = app.colorsTextIndex;
    app.backColorIndex = app.colorsBackIndex;
    ReplaceBackBrush(app.colorsPreviewBrush);
    app.colorsPreviewBrush = HBRUSH{};
    InvalidateRect(app.hwndClock, nullptr, FALSE);
    SetWindowPos(app.hwndClock, HWND{}, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DRAWFRAME);
    SaveSettings();
    EndDialog(dialog, IDOK);
    return TRUE;
}

BOOL ColorsOnCancel(HWND dialog) {
    if (!ColorsRunning()) return TRUE;
    DeleteObject(app.colorsPreviewBrush);
    app.colorsPreviewBrush = HBRUSH{};
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}

// A dialog destroyed without OK or Cancel (its owners went first) still
// releases its brush.
BOOL ColorsOnDestroy() {
    if (ColorsRunning()) DeleteObject(app.colorsPreviewBrush);
    app.colorsPreviewBrush = HBRUSH{};
    return FALSE;
}

}  // namespace

BOOL ColorsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return ColorsOnInit(dialog);
        case WM_CTLCOLOR: return ColorsOnControlColor(dialog, HDC{wParam}, HWND{LOWORD(static_cast<DWORD>(lParam))});
        case WM_HSCROLL: return ColorsOnScroll(dialog, wParam, lParam);
        case WM_COMMAND:
            if (wParam == IDOK) return ColorsOnOk(dialog);
            if (wParam == IDCANCEL) return ColorsOnCancel(dialog);
            return TRUE;
        case WM_DESTROY: return ColorsOnDestroy();
        default: return FALSE;
    }
}

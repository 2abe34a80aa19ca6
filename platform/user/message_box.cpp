// The message box: a small modal dialog made on the spot, with its icon, its
// text and an OK button, laid out to fit the text. It runs in the dialog
// manager's loop, so timers keep firing while it is open; Enter, Escape and
// Space close it.
#include <cstring>

#include "platform/metrics.h"
#include "platform/user/controls/controls.h"
#include "platform/user/internal.h"

namespace platform {
namespace {

// Shows a message as a modal dialog whose size is worked out after the dialog exists.
// RunMessageBox registers the window classes, describes three controls with placeholder sizes and
// passes a Request to the dialog as its creation parameter. At WM_INITDIALOG, MessageBoxProc puts
// the text and the icon's kind into the controls and lets LayOut measure the text and move
// everything into place. The icon is a small window class that reads its kind from its extra
// window word when it paints, so that word has to be set before the first paint.
constexpr const char* kIconClass = "PlatformMessageIcon";
constexpr UINT kIconId = 100;
constexpr UINT kTextId = 101;
// Pixels at factor 1; the icon's size is IconSize().
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kTextWidth = 400;  // where the text wraps

// Borrowed from the caller and kept on RunMessageBox's stack. That is enough because it is read
// during WM_INITDIALOG, while the dialog call is still running.
struct Request {
    const char* text;
    UINT type;
};

// Keeps bits 4 to 7 of the type, so 0x0031 gives 0x0030. Zero means a box without an icon.
UINT IconKind(UINT type) { return type & 0x00F0; }

// Each row of the symbol's shape: a disc for information, questions and
// stops, a triangle for warnings.
void FillShape(HDC dc, UINT kind, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    int size = IconSize();
    for (int y = 0; y < size; ++y) {
        int half = 0;
        // The triangle widens by one pixel to each side every two rows. At size 32, row 0 is empty
        // and row 31 has a half width of 16, the full width.
        if (kind == MB_ICONEXCLAMATION) {
            half = (y + 1) / 2;
        } else {
            // Distances are doubled so that the centre of a pixel row is a whole number. At size
            // 32, row 0 has dy = -31 and squared = 1024 - 961 = 63; the loop stops at half = 3, as
            // 8 * 8 exceeds 63, and the row covers 13 to 19.
            int dy = 2 * y + 1 - size;
            int squared = size * size - dy * dy;
            while ((2 * half + 2) * (2 * half + 2) <= squared) ++half;
        }
        RECT row{static_cast<int16_t>(size / 2 - half), static_cast<int16_t>(y), static_cast<int16_t>(size / 2 + half),
                 static_cast<int16_t>(y + 1)};
        FillRect(dc, &row, brush);
    }
    DeleteObject(brush);
}

void PaintSymbol(HWND window, HDC dc) {
    // The word that MessageBoxProc stored. A kind of 0 would draw as information, but LayOut gives
    // the control no size in that case.
    UINT kind = static_cast<UINT>(GetWindowWord(window, 0));
    COLORREF shape = kind == MB_ICONEXCLAMATION ? RGB(255, 255, 0)
                     : kind == MB_ICONHAND      ? RGB(255, 0, 0)
                                                : RGB(0, 0, 128);
    const char* mark = kind == MB_ICONEXCLAMATION ? "!"
                       : kind == MB_ICONHAND      ? "X"
                       : kind == MB_ICONQUESTION  ? "?"
                                                  : "i";
    FillShape(dc, kind, shape);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kind == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    int size = IconSize();
    // The triangle is widest at its foot, so the mark is centred lower: at factor 1 and size 32
    // between 8 and 32, around row 20 instead of 16.
    RECT box{0, static_cast<int16_t>(kind == MB_ICONEXCLAMATION ? ScaledPixels(8) : 0), static_cast<int16_t>(size),
             static_cast<int16_t>(size)};
    DrawText(dc, mark, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT IconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // The symbol leaves the corners uncovered, so the whole client area is filled with the static
    // control's background first.
    FillRect(dc, &client, ControlColors(window, dc, CTLCOLOR_STATIC));
    PaintSymbol(window, dc);
    EndPaint(window, &paint);
    return 0;
}

// The flag is set from the result, so a failed registration is tried again with the next box.
void RegisterIconClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASS iconClass{};
    iconClass.procedure = IconProc;
    // Room for the one WORD at offset 0 that holds the icon's kind.
    iconClass.windowExtraBytes = 2;
    iconClass.className = kIconClass;
    registered = RegisterClass(&iconClass) != FALSE;
}

RECT MeasureText(HWND dialog, const char* text) {
    RECT bounds{0, 0, static_cast<int16_t>(ScaledPixels(kTextWidth)), 0};
    HDC dc = GetDC(dialog);
    // The text has to be measured in the dialog's own font, or the text control would come out
    // with the wrong size.
    SelectObject(dc, HFONT{static_cast<uint16_t>(SendMessage(dialog, WM_GETFONT, 0, 0))});
    // DT_CALCRECT draws nothing and changes bounds to fit the text. DT_NOPREFIX matches the
    // control's SS_NOPREFIX, so an ampersand counts as a character in both.
    DrawText(dc, text, -1, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ReleaseDC(dialog, dc);
    return bounds;
}

// Moves without a repaint; LayOut's last MoveWindow repaints the box with its controls.
void Place(HWND dialog, UINT id, int x, int y, int width, int height) {
    MoveWindow(GetDlgItem(dialog, static_cast<int>(id)), x, y, width, height, FALSE);
}

// Text beside the icon, the button centred below, wide enough for the
// caption; the box centred on its
// owner (or the screen), kept on the screen.
void LayOut(HWND dialog, const Request& request) {
    bool hasIcon = IconKind(request.type) != 0;
    const int icon = IconSize(), margin = ScaledPixels(kMargin);
    const int buttonWidth = ScaledPixels(kButtonWidth), buttonHeight = ScaledPixels(kButtonHeight);
    RECT text = MeasureText(dialog, request.text);
    int textLeft = margin + (hasIcon ? icon + margin : 0);
    int textHeight = text.bottom - text.top;
    // Text lower than the icon takes the icon's height and is centred beside it. With margin 12,
    // icon 32 and text of 200 by 16, the text goes to x 56, y 20 and the client area becomes 268
    // by 91, unless the caption needs more width.
    int bodyHeight = textHeight > (hasIcon ? icon : 0) ? textHeight : icon;
    int clientWidth = textLeft + (text.right - text.left) + margin;
    if (clientWidth < buttonWidth + 2 * margin) clientWidth = buttonWidth + 2 * margin;
    if (clientWidth < CaptionFitWidth(dialog)) clientWidth = CaptionFitWidth(dialog);
    int clientHeight = margin + bodyHeight + margin + buttonHeight + margin;
    Place(dialog, kIconId, margin, margin, hasIcon ? icon : 0, hasIcon ? icon : 0);
    Place(dialog, kTextId, textLeft, margin + (bodyHeight - textHeight) / 2, text.right - text.left, textHeight);
    Place(dialog, IDOK, (clientWidth - buttonWidth) / 2, margin + bodyHeight + margin, buttonWidth, buttonHeight);
    RECT outer, client;
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &client);
    // What the frame and caption add is the window's present size less its client size;
    // client.right is the client width because a client rectangle starts at 0.
    int width = clientWidth + (outer.right - outer.left) - client.right;
    int height = clientHeight + (outer.bottom - outer.top) - client.bottom;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    RECT around = work;
    HWND owner = GetParent(dialog);
    if (IsWindow(owner)) GetWindowRect(owner, &around);
    int x = (around.left + around.right - width) / 2;
    int y = (around.top + around.bottom - height) / 2;
    // The right and bottom edges are corrected first and the left and top last, so a box larger
    // than the work area keeps its top left corner visible.
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    MoveWindow(dialog, x < work.left ? work.left : x, y < work.top ? work.top : y, width, height, TRUE);
}

BOOL MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const Request* request = FarPointerTo<const Request>(lParam);
        if (request == nullptr) return TRUE;
        SetDlgItemText(dialog, static_cast<int>(kTextId), request->text);
        SetWindowWord(GetDlgItem(dialog, static_cast<int>(kIconId)), 0, static_cast<WORD>(IconKind(request->type)));
        LayOut(dialog, *request);
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, IDOK);  // the one button: every way out answers OK
        return TRUE;
    }
    return FALSE;
}

int RunMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    RegisterControlClasses();
    RegisterIconClass();
    // The 1 by 1 sizes here and the 100 by 50 of the box are placeholders that LayOut replaces.
    const ControlTemplate controls[] = {
        {kIconClass, kIconId, "", 0, 0, 0, 1, 1},
        {kStaticClass, kTextId, "", SS_LEFT | SS_NOPREFIX, 0, 0, 1, 1},
        {kButtonClass, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 1, 1},
    };
    DialogTemplate box{caption != nullptr ? caption : "",
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                       0,
                       0,
                       100,
                       50,
                       8,
                       "MS Sans Serif",
                       controls,
                       3};
    Request request{text != nullptr ? text : "", type};
    int result = DialogBoxIndirectParam(HINSTANCE{}, &box, owner, MessageBoxProc, MakeFarPointer(&request));
    // A negative result means the dialog could not be run; the caller gets 0 instead, MessageBox's
    // usual sign of failure.
    return result < 0 ? 0 : result;
}

}  // namespace

void UseWindowedMessageBox() { SetMessageBoxHandler(RunMessageBox); }

}  // namespace platform

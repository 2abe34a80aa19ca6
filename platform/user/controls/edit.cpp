// The single-line edit field: one line of UTF-8 text with a caret and a
// selection, typed into, worked with the mouse and the desktop's clipboard,
// and driven by its parent through the EM_ messages. The text is kept here,
// by window slot, not in the window's title: the field's limit bounds what
// the user types and pastes, and the 16-bit positions of the EM_ messages
// bound what WM_SETTEXT puts in. Positions are byte offsets that always fall
// on a character boundary; the caret and the selection move by whole
// characters. One step of undo keeps the text as it was before the last
// change by the user (a run of typing or of deleting counts as one).
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display_driver.h"
#include "platform/metrics.h"
#include "platform/user/controls/controls.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr size_t kMaxTextBytes = 0xFFFE;  // every position fits the 16 bits of EM_GETSEL, 0xFFFF being "none"
constexpr int kClipboardBytes = 65536;
constexpr int kBorderMargin = 1;       // pixels between a bordered field's frame and its text
constexpr size_t kMeasureChunk = 200;  // bytes measured at once: extents are 16-bit

// What the user's last change was, so that a run of the same kind of
// change is undone as one.
enum class ChangeRun : uint8_t { None, Typing, Deleting };

// The text and selection the last change replaced; undoing swaps them with
// the present ones, so that undoing again redoes.
struct UndoStep {
    bool kept = false;
    std::string text;
    size_t anchor = 0;
    size_t caret = 0;
};

struct EditState {
    HWND owner{};
    std::string text;
    size_t limit = kDefaultLimit;
    size_t anchor = 0;  // the end of the selection that stays put
    size_t caret = 0;   // the end that moves; the caret stands here
    int scroll = 0;     // pixels of text hidden on the left
    bool modified = false;
    bool focused = false;
    bool dragging = false;
    UndoStep undo;
    ChangeRun run = ChangeRun::None;
};

ControlStates<EditState> states;

bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

size_t SelectionStart(const EditState& state) { return std::min(state.anchor, state.caret); }
size_t SelectionEnd(const EditState& state) { return std::max(state.anchor, state.caret); }

// Characters --------------------------------------------------------------

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

size_t NextBoundary(const std::string& text, size_t position) {
    if (position >= text.size()) return text.size();
    return position + Utf8CharacterBytes(text.data() + position, text.size() - position);
}

// A byte that is not a continuation byte always begins a character, and no
// character is longer than four bytes, so the walk back is short.
size_t PreviousBoundary(const std::string& text, size_t position) {
    if (position == 0) return 0;
    position = std::min(position, text.size());
    size_t lowest = position >= 4 ? position - 4 : 0;
    size_t start = position - 1;
    while (start > lowest && IsContinuation(text[start])) --start;
    if (IsContinuation(text[start])) return position - 1;
    for (size_t next = NextBoundary(text, start); next < position; next = NextBoundary(text, start)) start = next;
    return start;
}

// The boundary at or before a position given from outside.
size_t SnapToBoundary(const std::string& text, size_t position) {
    if (position >= text.size()) return text.size();
    return PreviousBoundary(text, position + 1);
}

// A 16-bit character code as UTF-8; false for what is no character.
bool EncodeCharacter(WPARAM code, std::string* out) {
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    if (code < 0x80) {
        *out = std::string(1, static_cast<char>(code));
    } else if (code < 0x800) {
        *out = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    } else {
        *out = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                static_cast<char>(0x80 | (code & 0x3F))};
    }
    return true;
}

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

// Measuring ---------------------------------------------------------------

// A DC of the field with its font selected, for measuring text.
class Measure {
public:
    explicit Measure(HWND field) : edit(field), dc(GetDC(field)) {
        if (dc != HDC{}) SelectObject(dc, ControlFont(field));
    }
    ~Measure() {
        if (dc != HDC{}) ReleaseDC(edit, dc);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    int Width(const char* text, size_t bytes) const {
        int width = 0;
        while (bytes > 0 && dc != HDC{}) {
            size_t chunk = bytes > kMeasureChunk ? Utf8CutBytes(text, bytes, kMeasureChunk) : bytes;
            if (chunk == 0) chunk = Utf8CharacterBytes(text, bytes);
            width += LOWORD(GetTextExtent(dc, text, static_cast<int>(chunk)));
            text += chunk;
            bytes -= chunk;
        }
        return width;
    }
    int LineHeight() const {
        TEXTMETRIC metrics{};
        if (dc == HDC{} || !GetTextMetrics(dc, &metrics)) return 0;
        return metrics.height;
    }

private:
    HWND edit;
    HDC dc;
};

// Where the text goes inside the client area: its left edge, its top and
// the width it may fill (one pixel is kept for the caret after the text).
struct TextFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int lineHeight = 0;
};

TextFrame FrameOf(HWND edit, const Measure& measure) {
    RECT client{};
    GetClientRect(edit, &client);
    TextFrame frame;
    frame.left = (StyleOf(edit) & WS_BORDER) ? ScaledLine(kBorderMargin) : 0;
    frame.lineHeight = measure.LineHeight();
    frame.top = std::max(0, (client.bottom - frame.lineHeight) / 2);
    frame.width = std::max(0, client.right - 2 * frame.left - 1);
    return frame;
}

// The position whose boundary lies nearest to x pixels into the text.
size_t PositionAtX(const std::string& text, const Measure& measure, int x) {
    int left = 0;
    for (size_t position = 0; position < text.size();) {
        size_t next = NextBoundary(text, position);
        int width = measure.Width(text.data() + position, next - position);
        if (x < left + width / 2) return position;
        left += width;
        position = next;
    }
    return text.size();
}

// Keeps the caret inside the visible width (jumping a quarter of the width
// ahead, as the field scrolls in steps), and no more text hidden on the left
// than needed to fill the field.
void KeepCaretVisible(HWND edit, EditState& state) {
    int before = state.scroll;
    if (!(StyleOf(edit) & ES_AUTOHSCROLL)) {
        state.scroll = 0;
    } else {
        Measure measure(edit);
        TextFrame frame = FrameOf(edit, measure);
        int caretX = measure.Width(state.text.data(), state.caret);
        int total = caretX + measure.Width(state.text.data() + state.caret, state.text.size() - state.caret);
        if (caretX < state.scroll) state.scroll = caretX - frame.width / 4;
        if (caretX > state.scroll + frame.width) state.scroll = caretX - frame.width * 3 / 4;
        state.scroll = std::clamp(state.scroll, 0, std::max(0, total - frame.width));
    }
    if (state.scroll != before) InvalidateRect(edit, nullptr, FALSE);
}

// Changing the selection and the text -----------------------------------

void SetSelection(HWND edit, EditState& state, size_t anchor, size_t caret) {
    state.run = ChangeRun::None;  // typing somewhere else is a change of its own
    if (state.anchor == anchor && state.caret == caret) return;
    state.anchor = anchor;
    state.caret = caret;
    InvalidateRect(edit, nullptr, FALSE);
    KeepCaretVisible(edit, state);
}

void MoveCaret(HWND edit, EditState& state, size_t position, bool extend) {
    SetSelection(edit, state, extend ? state.anchor : position, position);
}

// Whether the text would still fit the field's width: a field that does not
// scroll takes no more than it can show.
bool FitsWidth(HWND edit, const std::string& text) {
    if (StyleOf(edit) & ES_AUTOHSCROLL) return true;
    Measure measure(edit);
    return measure.Width(text.data(), text.size()) <= FrameOf(edit, measure).width;
}

struct Replacement {
    bool changed = false;
    bool cut = false;  // the insertion did not fit whole
};

// Puts text in place of the selection, cut to the room the limit (and the
// width of a field that does not scroll) leaves; the caret ends after it.
Replacement ReplaceSelection(HWND edit, EditState& state, std::string_view insert) {
    size_t start = SelectionStart(state);
    size_t end = SelectionEnd(state);
    size_t kept = state.text.size() - (end - start);
    size_t room = state.limit > kept ? state.limit - kept : 0;
    size_t length = Utf8CutBytes(insert.data(), insert.size(), room);
    Replacement result;
    result.cut = length < insert.size();
    std::string updated = state.text.substr(0, start);
    updated.append(insert.data(), length);
    updated.append(state.text, end, std::string::npos);
    while (length > 0 && !FitsWidth(edit, updated)) {
        size_t shorter = PreviousBoundary(std::string(insert.substr(0, length)), length);
        updated.erase(start + shorter, length - shorter);
        length = shorter;
        result.cut = true;
    }
    result.changed = updated != state.text;
    state.text = std::move(updated);
    state.anchor = state.caret = start + length;
    InvalidateRect(edit, nullptr, FALSE);
    KeepCaretVisible(edit, state);
    return result;
}

// Tells the parent last, as it may destroy the field in its answer: first
// EN_UPDATE, before the change shows (the parent may still rewrite the
// text), then EN_CHANGE.
void Report(HWND edit, const Replacement& result) {
    if (result.changed) {
        NotifyParent(edit, EN_UPDATE);
        if (IsWindow(edit)) NotifyParent(edit, EN_CHANGE);
    }
    if (result.cut && IsWindow(edit)) NotifyParent(edit, EN_MAXTEXT);
}

void ForgetUndo(EditState& state) {
    state.undo = UndoStep{};
    state.run = ChangeRun::None;
}

// A change by the user (typing, deleting, cut, paste, EM_REPLACESEL). A
// change that continues a run of its kind keeps the undo step the run began.
void UserReplace(HWND edit, EditState& state, std::string_view insert, ChangeRun kind = ChangeRun::None) {
    bool continues = kind != ChangeRun::None && state.run == kind && state.undo.kept;
    UndoStep before;
    if (!continues) before = UndoStep{true, state.text, state.anchor, state.caret};
    Replacement result = ReplaceSelection(edit, state, insert);
    if (result.changed) {
        state.modified = true;
        if (!continues) state.undo = std::move(before);
        state.run = kind;
    }
    Report(edit, result);
}

bool Undo(HWND edit, EditState& state) {
    if (!state.undo.kept) return false;
    std::swap(state.text, state.undo.text);
    std::swap(state.anchor, state.undo.anchor);
    std::swap(state.caret, state.undo.caret);
    state.run = ChangeRun::None;
    state.modified = true;
    InvalidateRect(edit, nullptr, FALSE);
    KeepCaretVisible(edit, state);
    Report(edit, Replacement{true, false});
    return true;
}

// Deletes the selection, or else the character on the given side of the caret.
void DeleteCharacter(HWND edit, EditState& state, bool forward) {
    if (state.anchor == state.caret) {
        size_t other = forward ? NextBoundary(state.text, state.caret) : PreviousBoundary(state.text, state.caret);
        if (other == state.caret) return;
        state.anchor = other;
        UserReplace(edit, state, {}, ChangeRun::Deleting);
        return;
    }
    UserReplace(edit, state, {});
}

// The clipboard -----------------------------------------------------------

void Copy(const EditState& state) {
    if (state.anchor == state.caret) return;
    std::string selected = state.text.substr(SelectionStart(state), SelectionEnd(state) - SelectionStart(state));
    Display().SetClipboardText(selected.c_str());
}

void Cut(HWND edit, EditState& state) {
    if (state.anchor == state.caret) return;
    Copy(state);
    UserReplace(edit, state, {});
}

// A single line takes the clipboard's text up to its first line break.
void Paste(HWND edit, EditState& state) {
    std::vector<char> buffer(kClipboardBytes);
    int length = Display().GetClipboardText(buffer.data(), kClipboardBytes);
    if (length <= 0) return;
    std::string_view text(buffer.data(), std::min<size_t>(static_cast<size_t>(length), std::strlen(buffer.data())));
    text = text.substr(0, text.find_first_of("\r\n"));
    if (!text.empty()) UserReplace(edit, state, text);
}

// Keys --------------------------------------------------------------------

// An edit inside a combo box leaves the keys that walk a list to the combo box.
bool HandsListKeysToParent(HWND edit) {
    char className[32] = {};
    GetClassName(GetParent(edit), className, sizeof className);
    return std::strcmp(className, kComboBoxClass) == 0;
}

void OnKeyDown(HWND edit, EditState& state, WPARAM key, LPARAM lParam) {
    bool shift = KeyDown(VK_SHIFT);
    bool control = KeyDown(VK_CONTROL);
    switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            if (HandsListKeysToParent(edit)) {
                SendMessage(GetParent(edit), WM_KEYDOWN, key, lParam);
                return;
            }
            if (key == VK_UP) MoveCaret(edit, state, PreviousBoundary(state.text, state.caret), shift);
            if (key == VK_DOWN) MoveCaret(edit, state, NextBoundary(state.text, state.caret), shift);
            return;
        case VK_LEFT:
            if (!shift && state.anchor != state.caret) MoveCaret(edit, state, SelectionStart(state), false);
            else MoveCaret(edit, state, PreviousBoundary(state.text, state.caret), shift);
            return;
        case VK_RIGHT:
            if (!shift && state.anchor != state.caret) MoveCaret(edit, state, SelectionEnd(state), false);
            else MoveCaret(edit, state, NextBoundary(state.text, state.caret), shift);
            return;
        case VK_HOME: MoveCaret(edit, state, 0, shift); return;
        case VK_END: MoveCaret(edit, state, state.text.size(), shift); return;
        case VK_DELETE:
            if (shift) Cut(edit, state);
            else DeleteCharacter(edit, state, true);
            return;
        case VK_INSERT:
            if (control) Copy(state);
            else if (shift) Paste(edit, state);
            return;
        default: return;
    }
}

constexpr WPARAM kControlA = 0x01;
constexpr WPARAM kControlC = 0x03;
constexpr WPARAM kBackspace = 0x08;
constexpr WPARAM kControlV = 0x16;
constexpr WPARAM kControlX = 0x18;
constexpr WPARAM kControlZ = 0x1A;
constexpr WPARAM kDeleteCharacter = 0x7F;

void OnChar(HWND edit, EditState& state, WPARAM code) {
    switch (code) {
        case kBackspace: DeleteCharacter(edit, state, false); return;
        case kControlA: SetSelection(edit, state, 0, state.text.size()); return;
        case kControlC: Copy(state); return;
        case kControlV: Paste(edit, state); return;
        case kControlX: Cut(edit, state); return;
        case kControlZ: Undo(edit, state); return;
        default: break;
    }
    std::string character;
    if (code < 0x20 || code == kDeleteCharacter || !EncodeCharacter(code, &character)) return;
    UserReplace(edit, state, character, ChangeRun::Typing);
}

// Alt+Backspace undoes, as Ctrl+Z does; every other Alt key is the window's.
LRESULT OnSystemCharacter(HWND edit, EditState& state, UINT message, WPARAM code, LPARAM lParam) {
    if (code != kBackspace) return DefWindowProc(edit, message, code, lParam);
    Undo(edit, state);
    return 0;
}

// The mouse ---------------------------------------------------------------

size_t PositionAtPoint(HWND edit, const EditState& state, LPARAM lParam) {
    int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    Measure measure(edit);
    TextFrame frame = FrameOf(edit, measure);
    return PositionAtX(state.text, measure, x - frame.left + state.scroll);
}

// Focus first: the parent hears EN_SETFOCUS and may do anything meanwhile.
EditState* TakeFocus(HWND edit) {
    if (GetFocus() != edit) SetFocus(edit);
    return StateOf(states, edit);
}

void OnButtonDown(HWND edit, LPARAM lParam) {
    EditState* state = TakeFocus(edit);
    if (state == nullptr || GetFocus() != edit) return;
    size_t position = PositionAtPoint(edit, *state, lParam);
    MoveCaret(edit, *state, position, KeyDown(VK_SHIFT));
    state->dragging = true;
    SetCapture(edit);
}

void OnMouseMove(HWND edit, EditState& state, LPARAM lParam) {
    if (!state.dragging) return;
    MoveCaret(edit, state, PositionAtPoint(edit, state, lParam), true);
}

void OnButtonUp(HWND edit, EditState& state) {
    if (!state.dragging) return;
    state.dragging = false;
    if (GetCapture() == edit) ReleaseCapture();
}

// A double click selects the word under the pointer, or the run of blanks.
void OnDoubleClick(HWND edit, LPARAM lParam) {
    EditState* state = TakeFocus(edit);
    if (state == nullptr || GetFocus() != edit) return;
    const std::string& text = state->text;
    size_t position = PositionAtPoint(edit, *state, lParam);
    if (position == text.size() && position > 0) position = PreviousBoundary(text, position);
    if (position >= text.size()) return;
    bool blank = IsBlank(text[position]);
    size_t start = position;
    while (start > 0 && IsBlank(text[PreviousBoundary(text, start)]) == blank) start = PreviousBoundary(text, start);
    size_t end = position;
    while (end < text.size() && IsBlank(text[end]) == blank) end = NextBoundary(text, end);
    SetSelection(edit, *state, start, end);
}

// Painting ----------------------------------------------------------------

struct PaintPlan {
    HDC dc{};
    TextFrame frame;
    int scroll = 0;
    int clientRight = 0;
};

// Draws text[from, to) whose left edge lies x pixels into the text, skipping
// what lies outside the field; returns the x of its right edge.
int DrawRange(const PaintPlan& plan, const Measure& measure, const std::string& text, size_t from, size_t to, int x,
              bool selected) {
    size_t position = from;
    while (position < to) {
        size_t next = NextBoundary(text, position);
        int width = measure.Width(text.data() + position, next - position);
        if (x + width > plan.scroll) break;
        x += width;
        position = next;
    }
    int visibleStart = x;
    size_t drawStart = position;
    while (position < to && plan.frame.left + x - plan.scroll < plan.clientRight) {
        size_t next = NextBoundary(text, position);
        x += measure.Width(text.data() + position, next - position);
        position = next;
    }
    int screenLeft = plan.frame.left + visibleStart - plan.scroll;
    if (selected && position > drawStart) {
        RECT band{static_cast<int16_t>(screenLeft), static_cast<int16_t>(plan.frame.top),
                  static_cast<int16_t>(plan.frame.left + x - plan.scroll),
                  static_cast<int16_t>(plan.frame.top + plan.frame.lineHeight)};
        FillRect(plan.dc, &band, HBRUSH{COLOR_HIGHLIGHT + 1});
    }
    if (position > drawStart)
        TextOut(plan.dc, screenLeft, plan.frame.top, text.data() + drawStart, static_cast<int>(position - drawStart));
    return x + measure.Width(text.data() + position, to - position);
}

void DrawContents(HWND edit, const EditState& state, HDC dc) {
    Measure measure(edit);
    RECT client{};
    GetClientRect(edit, &client);
    PaintPlan plan{dc, FrameOf(edit, measure), state.scroll, client.right};
    SelectObject(dc, ControlFont(edit));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(edit)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF textColor = GetTextColor(dc);
    // Without the focus the selection is not shown.
    size_t start = state.focused ? SelectionStart(state) : 0;
    size_t end = state.focused ? SelectionEnd(state) : 0;
    int x = DrawRange(plan, measure, state.text, 0, start, 0, false);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    x = DrawRange(plan, measure, state.text, start, end, x, true);
    SetTextColor(dc, textColor);
    DrawRange(plan, measure, state.text, end, state.text.size(), x, false);
    if (!state.focused) return;
    int caretX = plan.frame.left + measure.Width(state.text.data(), state.caret) - state.scroll;
    RECT caret{static_cast<int16_t>(caretX), static_cast<int16_t>(plan.frame.top),
               static_cast<int16_t>(caretX + BorderWidth()),
               static_cast<int16_t>(plan.frame.top + plan.frame.lineHeight)};
    InvertRect(dc, &caret);
}

void PaintEdit(HWND edit) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(edit, &paint);
    if (dc == HDC{}) return;
    HBRUSH brush = ControlColors(edit, dc, CTLCOLOR_EDIT);
    EditState* state = StateOf(states, edit);
    if (state != nullptr) {
        RECT client{};
        GetClientRect(edit, &client);
        FillRect(dc, &client, brush);
        DrawContents(edit, *state, dc);
    }
    EndPaint(edit, &paint);
}

// Messages ----------------------------------------------------------------

LRESULT OnCreate(HWND edit, EditState& state) {
    char title[kMaxWindowText] = {};
    DefWindowProc(edit, WM_GETTEXT, sizeof title, MakeFarPointer(title));
    state.text.assign(title, Utf8CutBytes(title, std::strlen(title), kMaxTextBytes));
    return 0;
}

// The program's own text goes in whole, whatever the limit on typing.
LRESULT OnSetText(HWND edit, EditState& state, LPARAM lParam) {
    const char* text = FarPointerTo<const char>(lParam);
    if (text == nullptr) text = "";
    state.text.assign(text, Utf8CutBytes(text, std::strlen(text), kMaxTextBytes));
    state.anchor = state.caret = 0;
    state.scroll = 0;
    state.modified = false;
    ForgetUndo(state);
    InvalidateRect(edit, nullptr, FALSE);
    // Setting the text counts as a change even when it is the same text.
    Report(edit, Replacement{true, false});
    return TRUE;
}

LRESULT OnGetText(const EditState& state, WPARAM size, LPARAM lParam) {
    char* buffer = FarPointerTo<char>(lParam);
    if (buffer == nullptr || size == 0) return 0;
    size_t length = Utf8CutBytes(state.text.data(), state.text.size(), size - 1u);
    std::memcpy(buffer, state.text.data(), length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
}

// lParam holds the start (low) and the end (high); an end of -1 runs to the
// end of the text, a start of -1 takes the selection away.
LRESULT OnSetSelection(HWND edit, EditState& state, LPARAM lParam) {
    WORD start = LOWORD(static_cast<DWORD>(lParam));
    WORD end = HIWORD(static_cast<DWORD>(lParam));
    size_t caret = end == 0xFFFF ? state.text.size() : SnapToBoundary(state.text, end);
    if (start == 0xFFFF) SetSelection(edit, state, state.caret, state.caret);
    else SetSelection(edit, state, SnapToBoundary(state.text, start), caret);
    return TRUE;
}

LRESULT OnReplaceSelection(HWND edit, EditState& state, LPARAM lParam) {
    const char* text = FarPointerTo<const char>(lParam);
    if (text == nullptr) return 0;
    UserReplace(edit, state, text);
    return 0;
}

void OnFocus(HWND edit, EditState& state, bool focused) {
    state.focused = focused;
    if (!focused) OnButtonUp(edit, state);
    InvalidateRect(edit, nullptr, FALSE);
    if (focused) KeepCaretVisible(edit, state);
    NotifyParent(edit, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

LRESULT OnSetFont(HWND edit, EditState& state, WPARAM wParam, LPARAM lParam) {
    SetControlFont(edit, HFONT{wParam});
    KeepCaretVisible(edit, state);
    if (LOWORD(static_cast<DWORD>(lParam)) != 0) InvalidateRect(edit, nullptr, FALSE);
    return 0;
}

LRESULT EditControlMessage(HWND edit, EditState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case EM_GETSEL:
            return MAKELONG(static_cast<WORD>(SelectionStart(state)), static_cast<WORD>(SelectionEnd(state)));
        case EM_SETSEL: return OnSetSelection(edit, state, lParam);
        case EM_REPLACESEL: return OnReplaceSelection(edit, state, lParam);
        case EM_LIMITTEXT: state.limit = wParam != 0 ? wParam : kDefaultLimit; return 0;
        case EM_GETMODIFY: return state.modified ? TRUE : FALSE;
        case EM_SETMODIFY: state.modified = wParam != 0; return 0;
        case EM_CANUNDO: return state.undo.kept ? TRUE : FALSE;
        case EM_UNDO: return Undo(edit, state) ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER: ForgetUndo(state); return 0;
        default: return DefWindowProc(edit, message, wParam, lParam);
    }
}

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        ClaimState(states, edit);
        return DefWindowProc(edit, message, wParam, lParam);
    }
    EditState* state = StateOf(states, edit);
    if (state == nullptr) return DefWindowProc(edit, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: return OnCreate(edit, *state);
        case WM_NCDESTROY: ReleaseState(states, edit); return 0;
        case WM_PAINT: PaintEdit(edit); return 0;
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole field
        case WM_SETTEXT: return OnSetText(edit, *state, lParam);
        case WM_GETTEXT: return OnGetText(*state, wParam, lParam);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(state->text.size());
        case WM_SETFOCUS: OnFocus(edit, *state, true); return 0;
        case WM_KILLFOCUS: OnFocus(edit, *state, false); return 0;
        case WM_ENABLE: InvalidateRect(edit, nullptr, FALSE); return 0;
        case WM_SIZE: KeepCaretVisible(edit, *state); return 0;
        case WM_SETFONT: return OnSetFont(edit, *state, wParam, lParam);
        case WM_GETFONT: return FontAnswer(edit);
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_KEYDOWN: OnKeyDown(edit, *state, wParam, lParam); return 0;
        case WM_CHAR: OnChar(edit, *state, wParam); return 0;
        case WM_SYSCHAR: return OnSystemCharacter(edit, *state, message, wParam, lParam);
        case WM_CAPTURECHANGED: state->dragging = false; return 0;
        case WM_LBUTTONDOWN: OnButtonDown(edit, lParam); return 0;
        case WM_LBUTTONDBLCLK: OnDoubleClick(edit, lParam); return 0;
        case WM_MOUSEMOVE: OnMouseMove(edit, *state, lParam); return 0;
        case WM_LBUTTONUP: OnButtonUp(edit, *state); return 0;
        default: return EditControlMessage(edit, *state, message, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() {
    WNDCLASS info{};
    info.style = CS_DBLCLKS;
    info.procedure = EditProc;
    info.cursor = LoadCursor(HINSTANCE{}, IDC_IBEAM);
    info.className = kEditClass;
    RegisterClass(&info);
}

}  // namespace platform

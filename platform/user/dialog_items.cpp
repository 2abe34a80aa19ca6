// The calls that reach a dialog's controls by id.
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"

namespace {

// A decimal number as the dialog manager reads one: blanks around it, a
// minus sign when signed, digits, and nothing else; within 16 bits.
bool ParseNumber(const char* text, bool isSigned, long* value) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (isSigned && *text == '-') {
        negative = true;
        ++text;
    }
    // Empty text, a lone minus, a blank after the minus, and a minus in an unsigned field all fail
    // here.
    if (*text < '0' || *text > '9') return false;
    long number = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        number = number * 10 + (*text - '0');
        // Checked after each digit, so a long run of digits cannot overflow number; leading zeros
        // still pass.
        if (number > 65535) return false;
    }
    while (*text == ' ' || *text == '\t') ++text;
    if (*text != '\0') return false;
    if (negative) number = -number;
    // The loop's limit is wider than the signed range: "40000" gets through it but fails here when
    // signed, while "-32768" passes.
    if (isSigned ? (number < -32768 || number > 32767) : number > 65535) return false;
    *value = number;
    return true;
}

}  // namespace

// Searches direct children in sibling order, so the first of several controls sharing an id is
// found. Only the low 16 bits of id count: -1 matches 65535.
HWND GetDlgItem(HWND dialog, int id) {
    for (HWND child = GetWindow(dialog, GW_CHILD); IsWindow(child); child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowWord(child, GWW_ID) == static_cast<WORD>(id)) return child;
    return HWND{};
}

int GetDlgCtrlID(HWND control) { return GetWindowWord(control, GWW_ID); }

BOOL SetDlgItemText(HWND dialog, int id, const char* text) { return SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (!IsWindow(control)) {
        // A missing control still leaves the caller a terminated, empty string.
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(control, buffer, size);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[8];
    // The cast through INT gives the value its sign before it is widened for %d.
    if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<INT>(value)));
    else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char text[64];
    long value = 0;
    // A missing control and an empty one both give length 0, so ParseNumber is not reached.
    bool good = GetDlgItemText(dialog, id, text, sizeof text) > 0 && ParseNumber(text, isSigned != FALSE, &value);
    // Only this flag tells a real 0 from a failure, since both return 0.
    if (translated != nullptr) *translated = good ? TRUE : FALSE;
    // A negative number wraps: -1 returns as the largest UINT, and the caller casts it back.
    return good ? static_cast<UINT>(value) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = GetDlgItem(dialog, id);
    if (!IsWindow(button)) return FALSE;
    SendMessage(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return IsWindow(button) ? static_cast<UINT>(SendMessage(button, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // A 0 may be the control's own answer or mean that no control has this id.
    return IsWindow(control) ? SendMessage(control, message, wParam, lParam) : 0;
}

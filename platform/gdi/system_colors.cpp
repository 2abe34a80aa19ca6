// The system colours of the classic default scheme: grey buttons with white
// and dark grey edges, white windows with black text, navy captions; and the
// table that SetSysColors changes.
#include "platform/gdi/system_colors.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::array<COLORREF, COLOR_BTNHIGHLIGHT + 1> kDefaultColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};
constexpr int kColorCount = static_cast<int>(kDefaultColors.size());

std::array<COLORREF, kColorCount> systemColors = kDefaultColors;

}  // namespace

bool platform::StoreSysColor(int index, COLORREF color) {
    if (index < 0 || index >= kColorCount) return false;
    systemColors[static_cast<std::size_t>(index)] = color & 0x00FFFFFF;
    return true;
}

void platform::ResetSysColors() { systemColors = kDefaultColors; }

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= kColorCount) return 0;
    return systemColors[static_cast<std::size_t>(index)];
}

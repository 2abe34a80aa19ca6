// The system colour table behind GetSysColor, which the window layer's
// SetSysColors changes (and then tells every window).
#pragma once

#include "platform/gdi.h"

namespace platform {

// False for an index outside the table.
bool StoreSysColor(int index, COLORREF color);
// Back to the classic default scheme.
void ResetSysColors();

}  // namespace platform

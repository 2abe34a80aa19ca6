// The program's icon, DEVEZAR: a 32 x 32 wristwatch in the classic sixteen
// colours on a transparent ground, as constant pixels for the resource table.
#pragma once

#include "platform/resources.h"

extern const platform::IconResource kDevezarIcon;

// The same watch drawn for 16 x 16, for the desktop's icon theme only (the
// clock's window class loads the large one).
extern const platform::IconResource kDevezarSmallIcon;

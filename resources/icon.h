// The program's icon, DEVEZAR: a 32 x 32 wristwatch in the classic sixteen
// colours on a transparent ground, as constant pixels for the resource table.
#pragma once

#include "platform/resources.h"

extern const platform::IconResource kDevezarIcon;

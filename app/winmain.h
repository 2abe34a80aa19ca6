// The program's entry into the window system.
#pragma once

#include "platform/windows.h"

// Loads the settings, registers the class, loads the names, creates and
// shows the clock window and runs the message loop until it is destroyed.
// The command line and the show command are not used.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand);

/*
 * Defines the shared record; resetting overwrites its handles without releasing them.
 */
#include "app/app_state.h"

AppState app;

void ResetAppState() { app = AppState{}; }

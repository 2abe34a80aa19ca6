/*
 * Holds the single global state record, resets it and swaps its brush.
 */
#include "state/app_state.h"

#include "platform/gdi.h"

AppState app;

void ResetAppState() { app = AppState{}; }

void ReplaceBackBrush(HBRUSH brush) {
    if (app.backBrush != app.classBrush) DeleteObject(app.backBrush);
    app.backBrush = brush;
}

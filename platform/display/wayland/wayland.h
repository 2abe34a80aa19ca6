// The Wayland display: our window system on a Wayland compositor. Start-up
// installs it by name ("wayland"), and chooses it by itself where
// $WAYLAND_DISPLAY names a compositor that offers layer-shell, in which the
// clock can stay above every window; elsewhere the X11 display (through
// XWayland) serves better.
#pragma once

namespace platform::wayland {

// Connects to $WAYLAND_DISPLAY and makes it the display in use, on the real
// clock. When no compositor answers it says so in one line on standard
// error and returns false.
bool Install();

// Whether $WAYLAND_DISPLAY names a compositor that offers layer-shell.
bool OffersLayerShell();

}  // namespace platform::wayland

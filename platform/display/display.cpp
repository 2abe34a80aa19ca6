// Start-up's choice of display driver by name.
#include <cstdlib>
#include <cstring>

#include "platform/display/display_driver.h"
#include "platform/display/headless.h"
#include "platform/display/wayland/wayland.h"
#include "platform/display/win32/win32.h"
#include "platform/display/x11/x11.h"

namespace platform {

bool SelectDisplayDriver(const char* name) {
    if (std::strcmp(name, "headless") == 0) {
        headless::Install(headless::kDefaultScreenWidth, headless::kDefaultScreenHeight, true);
        return true;
    }
#ifdef DEVEZAR_X11_DRIVER
    // A start without its display is a failed start; the driver has said
    // on standard error which display it could not open.
    if (std::strcmp(name, "x11") == 0) {
        if (!x11::Install()) std::exit(1);
        return true;
    }
#endif
#ifdef DEVEZAR_WAYLAND_DRIVER
    if (std::strcmp(name, "wayland") == 0) {
        if (!wayland::Install()) std::exit(1);
        return true;
    }
#endif
#ifdef DEVEZAR_WIN32_DRIVER
    if (std::strcmp(name, "win32") == 0) {
        if (!win32::Install()) std::exit(1);
        return true;
    }
#endif
    return false;
}

#if defined(DEVEZAR_WIN32_DRIVER)
const char* DefaultDisplayDriver() { return "win32"; }
#elif defined(DEVEZAR_X11_DRIVER)
const char* DefaultDisplayDriver() { return "x11"; }
#else
const char* DefaultDisplayDriver() { return "headless"; }
#endif

// Wayland where the compositor can keep the clock above every window
// (layer-shell); elsewhere the build's default, which under a Wayland
// desktop without layer-shell is the X11 display through XWayland.
const char* PreferredDisplayDriver() {
#ifdef DEVEZAR_WAYLAND_DRIVER
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    if (socket != nullptr && socket[0] != '\0' && wayland::OffersLayerShell()) return "wayland";
#endif
    return DefaultDisplayDriver();
}

}  // namespace platform

// Start-up's choice of display driver by name.
#include <cstdlib>
#include <cstring>

#include "platform/display.h"
#include "platform/display/display_driver.h"
#include "platform/display/headless.h"
#include "platform/display/wayland/wayland.h"
#include "platform/display/win32/win32.h"
#include "platform/display/x11/x11.h"

namespace platform {

namespace {

bool InstallHeadless() {
    headless::Install(headless::kDefaultScreenWidth, headless::kDefaultScreenHeight, true);
    return true;
}

struct DriverRow {
    DisplayDriverInfo info;
    bool (*install)();  // false: the driver could not start
};

// One row a driver, the default first.
constexpr DriverRow kDrivers[] = {
#ifdef DEVEZAR_WIN32_DRIVER
    {{"win32", "the Windows desktop"}, win32::Install},
#endif
#ifdef DEVEZAR_X11_DRIVER
    {{"x11", "an X display"}, x11::Install},
#endif
#ifdef DEVEZAR_WAYLAND_DRIVER
    {{"wayland", "Wayland; the default under layer-shell"}, wayland::Install},
#endif
    {{"headless", "in memory, for tests"}, InstallHeadless},
};
constexpr int kDriverCount = sizeof kDrivers / sizeof kDrivers[0];

}  // namespace

// A start without its display is a failed start; the driver has said on
// standard error which display it could not open.
bool SelectDisplayDriver(const char* name, bool failedIsFalse) {
    for (const DriverRow& row : kDrivers) {
        if (std::strcmp(name, row.info.name) != 0) continue;
        if (!row.install()) {
            if (failedIsFalse) return false;
            std::exit(1);
        }
        return true;
    }
    return false;
}

const char* DefaultDisplayDriver() { return kDrivers[0].info.name; }

int DisplayDriverCount() { return kDriverCount; }

const DisplayDriverInfo& DisplayDriverAt(int index) { return kDrivers[index].info; }

double ScreenDpi() { return Display().ScreenDpi(); }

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

// The Wayland driver's connection and its wait: the registry and the
// globals we bind, the outputs, and WaitForEvent, which blocks in poll on
// the display's file descriptor until an event, a held key's repeat or the
// loop's deadline. The files beside this one handle surfaces, pixels,
// input and the clipboard.
#include "platform/display/wayland/wayland_driver.h"
#include "platform/display/wayland/wayland.h"
#include "platform/metrics.h"
#include "platform/system.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <relative-pointer-unstable-v1-client.h>
#include <viewporter-client.h>
#include <wlr-layer-shell-unstable-v1-client.h>
#include <xdg-activation-v1-client.h>
#include <xdg-decoration-unstable-v1-client.h>
#include <xdg-output-unstable-v1-client.h>
#include <xdg-shell-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::wayland {
namespace {

WaylandDriver& TheDriver() {
    static WaylandDriver driver;
    return driver;
}

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    static_cast<WaylandDriver*>(data)->OnGlobal(registry, name, interface, version);
}
void GlobalRemove(void* data, wl_registry*, uint32_t name) { static_cast<WaylandDriver*>(data)->OnGlobalRemoved(name); }
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void WmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {WmBasePing};

void OutputGeometry(void* data, wl_output* output, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {
    if (Output* found = static_cast<WaylandDriver*>(data)->FindOutput(output)) {
        found->x = x;
        found->y = y;
    }
}
void OutputMode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    Output* found = static_cast<WaylandDriver*>(data)->FindOutput(output);
    if (found == nullptr || (flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    found->modeWidth = width;
    found->modeHeight = height;
}
void OutputDone(void*, wl_output*) {}
void OutputText(void*, wl_output*, const char*) {}
void OutputScale(void* data, wl_output* output, int32_t factor) {
    if (Output* found = static_cast<WaylandDriver*>(data)->FindOutput(output)) found->scale = std::max(1, factor);
}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                            OutputScale,    OutputText, OutputText};

// xdg-output gives the output's place and size in the layout's logical
// pixels, which tells a fractional scale as well.
void XdgOutputPosition(void* data, zxdg_output_v1* output, int32_t x, int32_t y) {
    if (Output* found = static_cast<WaylandDriver*>(data)->FindXdgOutput(output)) {
        found->x = x;
        found->y = y;
    }
}
void XdgOutputSize(void* data, zxdg_output_v1* output, int32_t width, int32_t height) {
    if (Output* found = static_cast<WaylandDriver*>(data)->FindXdgOutput(output)) {
        found->logicalWidth = width;
        found->logicalHeight = height;
    }
}
void XdgOutputDone(void*, zxdg_output_v1*) {}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgOutputPosition, XdgOutputSize, XdgOutputDone, XdgOutputName,
                                                    XdgOutputDescription};

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

bool Install() {
    WaylandDriver& driver = TheDriver();
    if (!driver.Open()) return false;
    InstallDisplay(&driver);
    UseRealTime();
    return true;
}

namespace {

void NoteLayerShell(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) *static_cast<bool*>(data) = true;
}
void IgnoreRemoval(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kProbeListener = {NoteLayerShell, IgnoreRemoval};

}  // namespace

// A connection of its own, which says nothing when no compositor answers
// (the X11 display is tried next) and binds nothing.
bool OffersLayerShell() {
    wl_display* probe = wl_display_connect(nullptr);
    if (probe == nullptr) return false;
    bool offered = false;
    wl_registry* globals = wl_display_get_registry(probe);
    wl_registry_add_listener(globals, &kProbeListener, &offered);
    bool answered = wl_display_roundtrip(probe) >= 0;
    wl_registry_destroy(globals);
    wl_display_disconnect(probe);
    return answered && offered;
}

bool WaylandDriver::Open() {
    if (display != nullptr) return !broken;
    if (broken) return false;
    display = wl_display_connect(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        if (name == nullptr || name[0] == '\0')
            std::fprintf(stderr, "%s: cannot connect to a Wayland compositor (WAYLAND_DISPLAY is not set)\n",
                         program_invocation_short_name);
        else
            std::fprintf(stderr, "%s: cannot connect to Wayland display \"%s\"\n", program_invocation_short_name, name);
        broken = true;
        return false;
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // The globals, then what the bound ones say at once (outputs, the
    // seat's capabilities, the keymap).
    if (!Roundtrip() || !Roundtrip()) return false;
    if (compositor == nullptr || shm == nullptr || wmBase == nullptr) {
        std::fprintf(stderr, "%s: the Wayland compositor offers no %s\n", program_invocation_short_name,
                     compositor == nullptr ? "wl_compositor"
                     : shm == nullptr      ? "wl_shm"
                                           : "xdg_wm_base");
        wl_display_disconnect(display);
        display = nullptr;
        broken = true;
        return false;
    }
    xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return true;
}

bool WaylandDriver::Roundtrip() {
    if (wl_display_roundtrip(display) >= 0) return true;
    std::fprintf(stderr, "%s: lost the connection to the Wayland compositor\n", program_invocation_short_name);
    std::exit(1);
}

// The globals we use, each bound at the newest version we speak.
void WaylandDriver::OnGlobal(wl_registry* from, uint32_t name, const char* interface, uint32_t version) {
    bool bound = BindCore(from, name, interface, version) || BindExtension(from, name, interface, version);
    if (!bound && std::strcmp(interface, wl_output_interface.name) == 0) AddOutput(from, name, version);
    // The data device needs the seat and its manager, in either order.
    if (seat != nullptr && dataDeviceManager != nullptr && dataDevice == nullptr) {
        dataDevice = wl_data_device_manager_get_data_device(dataDeviceManager, seat);
        wl_data_device_add_listener(dataDevice, &kDataDeviceListener, this);
    }
}

bool WaylandDriver::BindCore(wl_registry* from, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositorVersion = std::min(version, 4u);
        compositor = Bind<wl_compositor>(from, name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm = Bind<wl_shm>(from, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
        seatVersion = std::min(version, 5u);
        seat = Bind<wl_seat>(from, name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(seat, &kSeatListener, this);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wmBase = Bind<xdg_wm_base>(from, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(wmBase, &kWmBaseListener, this);
    } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0) {
        dataDeviceManager = Bind<wl_data_device_manager>(from, name, &wl_data_device_manager_interface, version, 3);
    } else {
        return false;
    }
    return true;
}

// What a compositor may offer or not: each makes something better where it
// is there.
bool WaylandDriver::BindExtension(wl_registry* from, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        layerShellVersion = std::min(version, 4u);
        layerShell = Bind<zwlr_layer_shell_v1>(from, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        decorationManager = Bind<zxdg_decoration_manager_v1>(from, name, &zxdg_decoration_manager_v1_interface, version,
                                                             1);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        outputManager = Bind<zxdg_output_manager_v1>(from, name, &zxdg_output_manager_v1_interface, version, 2);
        for (Output& output : outputs) WatchLogicalSize(output);
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        activation = Bind<xdg_activation_v1>(from, name, &xdg_activation_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
        relativePointerManager = Bind<zwp_relative_pointer_manager_v1>(
            from, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        viewporter = Bind<wp_viewporter>(from, name, &wp_viewporter_interface, version, 1);
    } else {
        return false;
    }
    return true;
}

void WaylandDriver::AddOutput(wl_registry* from, uint32_t name, uint32_t version) {
    for (Output& output : outputs) {
        if (output.output != nullptr) continue;
        output = Output{};
        output.name = name;
        output.output = Bind<wl_output>(from, name, &wl_output_interface, version, 2);
        wl_output_add_listener(output.output, &kOutputListener, this);
        WatchLogicalSize(output);
        return;
    }
}

void WaylandDriver::WatchLogicalSize(Output& output) {
    if (outputManager == nullptr || output.output == nullptr || output.xdgOutput != nullptr) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, this);
}

// An output that goes away takes its layer surfaces with it; the
// compositor closes them, which ends the clock.
void WaylandDriver::OnGlobalRemoved(uint32_t name) {
    for (Output& output : outputs) {
        if (output.output == nullptr || output.name != name) continue;
        if (output.xdgOutput != nullptr) zxdg_output_v1_destroy(output.xdgOutput);
        wl_output_destroy(output.output);
        output = Output{};
    }
}

Output* WaylandDriver::FindOutput(wl_output* output) {
    for (Output& found : outputs)
        if (found.output == output && output != nullptr) return &found;
    return nullptr;
}

Output* WaylandDriver::FindXdgOutput(zxdg_output_v1* output) {
    for (Output& found : outputs)
        if (found.xdgOutput == output && output != nullptr) return &found;
    return nullptr;
}

NativeState* WaylandDriver::Find(HWND window) {
    for (NativeState& state : windows)
        if (state.used && state.handle == window) return &state;
    return nullptr;
}

NativeState* WaylandDriver::FindSurface(wl_surface* surface) {
    for (NativeState& state : windows)
        if (state.used && state.surface == surface && surface != nullptr) return &state;
    return nullptr;
}

double WaylandDriver::Factor() const { return ScaleFactor(); }

// An output's rectangle in our screen coordinates (logical times factor).
RECT WaylandDriver::OutputRect(int index) const {
    const Output& output = outputs[index];
    int width = output.logicalWidth > 0 ? output.logicalWidth : output.modeWidth / output.scale;
    int height = output.logicalHeight > 0 ? output.logicalHeight : output.modeHeight / output.scale;
    double factor = Factor();
    auto at = [factor](int logical) {
        return static_cast<int16_t>(std::clamp(std::lround(logical * factor), -32768L, 32767L));
    };
    return RECT{at(output.x), at(output.y), at(output.x + width), at(output.y + height)};
}

// The output that holds the point, else the nearest one (-1: none at all).
int WaylandDriver::OutputAt(int screenX, int screenY) const {
    int best = -1;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < kMaxOutputs; ++i) {
        if (outputs[i].output == nullptr) continue;
        RECT rect = OutputRect(i);
        long dx = screenX < rect.left ? rect.left - screenX : screenX >= rect.right ? screenX - rect.right + 1 : 0;
        long dy = screenY < rect.top ? rect.top - screenY : screenY >= rect.bottom ? screenY - rect.bottom + 1 : 0;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = i;
        }
    }
    return best;
}

int WaylandDriver::ScreenWidth() const {
    int right = 0;
    for (int i = 0; i < kMaxOutputs; ++i)
        if (outputs[i].output != nullptr) right = std::max(right, static_cast<int>(OutputRect(i).right));
    return right > 0 ? right : 640;
}

int WaylandDriver::ScreenHeight() const {
    int bottom = 0;
    for (int i = 0; i < kMaxOutputs; ++i)
        if (outputs[i].output != nullptr) bottom = std::max(bottom, static_cast<int>(OutputRect(i).bottom));
    return bottom > 0 ? bottom : 480;
}

// The largest output scale, fractional where xdg-output tells the logical
// size beside the mode's: 96 dpi a logical pixel.
double WaylandDriver::ScreenDpi() const {
    double scale = 0;
    for (const Output& output : outputs) {
        if (output.output == nullptr) continue;
        double factor = output.scale;
        if (output.logicalWidth > 0 && output.modeWidth > 0) {
            // The mode is the output's before its transform: a turned output
            // has its sides swapped.
            int longMode = std::max(output.modeWidth, output.modeHeight);
            int longLogical = std::max(output.logicalWidth, output.logicalHeight);
            factor = std::round(120.0 * longMode / longLogical) / 120.0;
        }
        scale = std::max(scale, factor);
    }
    return scale > 0 ? kReferenceDpi * scale : 0;
}

void WaylandDriver::Queue(const InputEvent& event) {
    if (pendingCount == kPendingEvents) return;
    pending[(pendingHead + pendingCount) % kPendingEvents] = event;
    ++pendingCount;
}

bool WaylandDriver::TakePending(InputEvent* event) {
    if (pendingCount == 0) return false;
    *event = pending[pendingHead];
    pendingHead = (pendingHead + 1) % kPendingEvents;
    --pendingCount;
    return true;
}

// Writes what libwayland holds for the compositor; false when the
// connection broke (the read that follows says so and ends the program).
bool WaylandDriver::Flush() {
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) return false;
        pollfd socket{wl_display_get_fd(display), POLLOUT, 0};
        poll(&socket, 1, -1);
    }
    return true;
}

// Reads the connection and runs the listeners of what came, waiting no
// later than the deadline; true when something was read. The watched
// input, when it can be read, ends the wait as a queued InputReady event.
bool WaylandDriver::ReadAndDispatch(int64_t deadline) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    if (!Flush()) {
        wl_display_cancel_read(display);
        std::fprintf(stderr, "%s: lost the connection to the Wayland compositor\n", program_invocation_short_name);
        std::exit(1);
    }
    pollfd watched[] = {{wl_display_get_fd(display), POLLIN, 0}, {watchedInput, POLLIN, 0}};
    nfds_t count = watchedInput >= 0 ? 2 : 1;
    int64_t now = NowMilliseconds();
    int timeout = -1;
    if (deadline >= 0) timeout = deadline <= now ? 0 : static_cast<int>(std::min<int64_t>(deadline - now, INT_MAX));
    // The loop looks again right after a wait that timed out; a look
    // within the millisecond before answers for that, and what came since
    // is read at the next wait.
    if (timeout == 0 && quietAt >= 0 && now >= quietAt && now - quietAt <= 1) {
        wl_display_cancel_read(display);
        return false;
    }
    int ready = poll(watched, count, timeout);
    if (ready > 0 && count == 2 && watched[1].revents != 0) {
        InputEvent event;
        event.kind = InputEvent::Kind::InputReady;
        event.atMilliseconds = NowMilliseconds();
        Queue(event);
    }
    if (ready <= 0 || watched[0].revents == 0) {
        if (ready == 0) quietAt = NowMilliseconds();
        wl_display_cancel_read(display);
        return ready > 0;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
        std::fprintf(stderr, "%s: lost the connection to the Wayland compositor\n", program_invocation_short_name);
        std::exit(1);
    }
    return true;
}

DisplayDriver::WaitResult WaylandDriver::WaitForEvent(int64_t deadline, InputEvent* event) {
    for (;;) {
        if (TakePending(event)) return WaitResult::Event;
        if (wl_display_dispatch_pending(display) > 0 && TakePending(event)) return WaitResult::Event;
        if (deadline < 0 && windowsInUse == 0) return WaitResult::Never;
        if (RepeatKey(event)) return WaitResult::Event;
        int64_t until = repeatAt >= 0 && (deadline < 0 || repeatAt < deadline) ? repeatAt : deadline;
        if (!ReadAndDispatch(until) && until == deadline && pendingCount == 0) return WaitResult::Deadline;
    }
}

// Wayland has no bell: a beep makes no sound there. The dialogs' warnings
// still refuse the input.
void WaylandDriver::Beep(UINT) {}

}  // namespace platform::wayland

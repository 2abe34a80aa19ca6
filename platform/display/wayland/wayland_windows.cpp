// Surfaces and their roles. The clock (no owner, no frame) is a layer
// surface anchored to its output's top-left corner, its margins its place
// on that output: the compositor keeps it in the overlay layer, above
// every window, and never moves it, so our own move loop moves it by its
// margins. Every other window is an xdg toplevel with its owner as parent,
// framed by the compositor where xdg-decoration lets it, else by the frame
// the window layer draws; the compositor places and moves it.
#include "platform/display/wayland/wayland_driver.h"

#include <wayland-client.h>

#include <viewporter-client.h>
#include <wlr-layer-shell-unstable-v1-client.h>
#include <xdg-activation-v1-client.h>
#include <xdg-decoration-unstable-v1-client.h>
#include <xdg-shell-client.h>

#include <cmath>
#include <cstring>

#include "platform/system.h"

namespace platform::wayland {
namespace {

WaylandDriver* DriverOf(void* data) { return static_cast<WaylandDriver*>(data); }

// The listeners' data is the window's state; the driver is the one there is.
WaylandDriver* theDriver = nullptr;

void LayerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
    theDriver->OnLayerConfigure(*static_cast<NativeState*>(data), serial, width, height);
}
void LayerClosed(void* data, zwlr_layer_surface_v1*) { theDriver->OnLayerClosed(*static_cast<NativeState*>(data)); }
const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

void XdgSurfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
    theDriver->OnXdgConfigure(*static_cast<NativeState*>(data), serial);
}
const xdg_surface_listener kXdgSurfaceListener = {XdgSurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void* data, xdg_toplevel*) { theDriver->OnToplevelClose(*static_cast<NativeState*>(data)); }
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
    theDriver->OnDecorationMode(*static_cast<NativeState*>(data), mode);
}
const zxdg_toplevel_decoration_v1_listener kDecorationListener = {DecorationConfigure};

void SyncDone(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    theDriver->OnSyncDone(*static_cast<NativeState*>(data));
}
const wl_callback_listener kSyncListener = {SyncDone};

void TokenDone(void* data, xdg_activation_token_v1* token, const char* text) {
    DriverOf(data)->OnActivationToken(token, text);
}
const xdg_activation_token_v1_listener kTokenListener = {TokenDone};

int Logical(int pixels, double factor) { return std::max(1, static_cast<int>(std::lround(pixels / factor))); }

}  // namespace

void WaylandDriver::WindowCreated(const NativeWindow& window) {
    theDriver = this;
    for (int i = 0; i < kMaxNativeWindows; ++i) {
        NativeState& state = windows[i];
        if (state.used) continue;
        state = NativeState{};
        state.used = true;
        state.slot = i;
        state.handle = window.window;
        ++windowsInUse;
        WindowChanged(window);
        return;
    }
}

void WaylandDriver::WindowDestroyed(HWND window) {
    NativeState* state = Find(window);
    if (state == nullptr) return;
    Hide(*state);
    DropBuffers(*state);
    if (raising == window) raising = HWND{};
    *state = NativeState{};
    --windowsInUse;
}

void WaylandDriver::WindowChanged(const NativeWindow& window) {
    NativeState* state = Find(window.window);
    if (state == nullptr) return;
    bool resized = window.rect.right - window.rect.left != state->rect.right - state->rect.left ||
                   window.rect.bottom - window.rect.top != state->rect.bottom - state->rect.top;
    bool layerChanged = state->topmost != window.topmost;
    bool titleChanged = std::strcmp(state->title, window.title) != 0;
    state->owner = window.owner;
    state->pixels = window.surface;
    state->rect = window.rect;
    state->client = window.client;
    state->topmost = window.topmost;
    state->decorated = window.decorated;
    state->modal = window.modal;
    std::strncpy(state->title, window.title, sizeof state->title - 1);
    if (window.visible && state->surface == nullptr) Show(*state);
    else if (!window.visible && state->surface != nullptr) Hide(*state);
    state->visible = window.visible;
    if (titleChanged && state->toplevel != nullptr) xdg_toplevel_set_title(state->toplevel, state->title);
    if (state->layer != nullptr && layerChanged && layerShellVersion >= 2)
        zwlr_layer_surface_v1_set_layer(
            state->layer, state->topmost ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM);
    if (state->surface != nullptr) {
        UpdateShown(*state);
        if (state->layer != nullptr) ApplyLayerGeometry(*state);
        else ApplyToplevelGeometry(*state);
        if (resized && state->configured) PresentArea(*state, state->shown);
        else if (state->configured) wl_surface_commit(state->surface);
    }
    if (state->owner != HWND{}) Park(*state);
}

// To the front: the compositor decides, but xdg-activation asks it, with
// the serial of the press or key that wants it.
void WaylandDriver::WindowRaised(HWND window) {
    NativeState* state = Find(window);
    if (state == nullptr || state->toplevel == nullptr || activation == nullptr) return;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(token, &kTokenListener, this);
    if (lastSerial != 0 && seat != nullptr) xdg_activation_token_v1_set_serial(token, lastSerial, seat);
    // The asking surface is named only when it has the keyboard: compositors
    // refuse a token whose surface has not (the clock under its dialog has
    // given the keyboard up).
    if (keyboardIn != nullptr && keyboardIn->surface != nullptr)
        xdg_activation_token_v1_set_surface(token, keyboardIn->surface);
    xdg_activation_token_v1_commit(token);
    raising = window;
}

void WaylandDriver::OnActivationToken(xdg_activation_token_v1* token, const char* text) {
    NativeState* state = Find(raising);
    if (state != nullptr && state->surface != nullptr) xdg_activation_v1_activate(activation, text, state->surface);
    xdg_activation_token_v1_destroy(token);
    raising = HWND{};
}

// A layer surface is moved by our own loop through its margins; a toplevel
// by the compositor, which tells nothing of where it ends.
bool WaylandDriver::BeginNativeMove(HWND window, int, int) {
    NativeState* state = Find(window);
    if (state == nullptr || state->toplevel == nullptr || seat == nullptr) return false;
    xdg_toplevel_move(state->toplevel, seat, pressSerial);
    Flush();
    return true;
}

void WaylandDriver::Show(NativeState& state) {
    state.surface = wl_compositor_create_surface(compositor);
    if (viewporter != nullptr) state.viewport = wp_viewporter_get_viewport(viewporter, state.surface);
    state.configured = false;
    UpdateShown(state);
    if (layerShell != nullptr && state.owner == HWND{} && !state.decorated) MakeLayerSurface(state);
    else MakeToplevel(state);
}

void WaylandDriver::Hide(NativeState& state) {
    if (pointerOver == &state) {
        pointerOver = nullptr;
        holding = false;
    }
    if (keyboardIn == &state) keyboardIn = nullptr;
    if (state.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(state.decoration);
    if (state.toplevel != nullptr) xdg_toplevel_destroy(state.toplevel);
    if (state.xdgSurface != nullptr) xdg_surface_destroy(state.xdgSurface);
    if (state.layer != nullptr) zwlr_layer_surface_v1_destroy(state.layer);
    if (state.viewport != nullptr) wp_viewport_destroy(state.viewport);
    if (state.sync != nullptr) wl_callback_destroy(state.sync);
    if (state.surface != nullptr) wl_surface_destroy(state.surface);
    state.decoration = nullptr;
    state.toplevel = nullptr;
    state.xdgSurface = nullptr;
    state.layer = nullptr;
    state.viewport = nullptr;
    state.sync = nullptr;
    state.surface = nullptr;
    state.destinationWidth = 0;  // a new surface starts without them
    state.destinationHeight = 0;
    state.bufferScale = 1;
    state.configured = false;
    state.margins = POINT{-32768, -32768};
    // The compositor lets go of buffers of a surface that is gone.
    for (Buffer& buffer : state.buffers) buffer.busy = false;
    UpdateKeyboardInteractivity();
}

void WaylandDriver::MakeLayerSurface(NativeState& state) {
    state.outputIndex = OutputAt(state.rect.left, state.rect.top);
    wl_output* output = state.outputIndex >= 0 ? outputs[state.outputIndex].output : nullptr;
    state.layer = zwlr_layer_shell_v1_get_layer_surface(
        layerShell, state.surface, output,
        state.topmost ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, "devezar");
    zwlr_layer_surface_v1_add_listener(state.layer, &kLayerListener, &state);
    zwlr_layer_surface_v1_set_anchor(state.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed against the output's own edges, not moved aside by panels.
    zwlr_layer_surface_v1_set_exclusive_zone(state.layer, -1);
    state.keyboardAsked = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    zwlr_layer_surface_v1_set_keyboard_interactivity(state.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    ApplyLayerGeometry(state);
    state.applied = state.committed;
    wl_surface_commit(state.surface);
    Flush();
}

// The clock asks for the keyboard only while the pointer is over it and no
// dialog of ours shows: a layer surface that may take the keyboard keeps
// it from new windows under some compositors (sway 1.7 hands it the focus
// whenever it arranges the layers), so the clock gives it back as soon as
// the pointer leaves, and a dialog that opens gets it.
void WaylandDriver::UpdateKeyboardInteractivity() {
    bool dialogShows = false;
    for (const NativeState& state : windows)
        if (state.used && state.toplevel != nullptr) dialogShows = true;
    for (NativeState& state : windows) {
        if (!state.used || state.layer == nullptr) continue;
        bool wanted = pointerOver == &state && !dialogShows;
        int asked = !wanted                  ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                    : layerShellVersion >= 4 ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                             : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
        if (asked == state.keyboardAsked) continue;
        state.keyboardAsked = asked;
        zwlr_layer_surface_v1_set_keyboard_interactivity(state.layer, static_cast<uint32_t>(asked));
        if (state.configured) wl_surface_commit(state.surface);
    }
    Flush();
}

void WaylandDriver::MakeToplevel(NativeState& state) {
    state.xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, state.surface);
    xdg_surface_add_listener(state.xdgSurface, &kXdgSurfaceListener, &state);
    state.toplevel = xdg_surface_get_toplevel(state.xdgSurface);
    xdg_toplevel_add_listener(state.toplevel, &kToplevelListener, &state);
    xdg_toplevel_set_title(state.toplevel, state.title);
    xdg_toplevel_set_app_id(state.toplevel, "devezar");
    NativeState* owner = Find(state.owner);
    if (owner != nullptr && owner->toplevel != nullptr) xdg_toplevel_set_parent(state.toplevel, owner->toplevel);
    state.serverFrame = false;
    if (decorationManager != nullptr) {
        state.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager, state.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(state.decoration, &kDecorationListener, &state);
        zxdg_toplevel_decoration_v1_set_mode(state.decoration, state.decorated
                                                                   ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                                   : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    UpdateShown(state);
    ApplyToplevelGeometry(state);
    UpdateKeyboardInteractivity();
    wl_surface_commit(state.surface);
    Flush();
}

// The compositor's frame shows only the client area; without it the whole
// surface, our frame and caption with it.
void WaylandDriver::UpdateShown(NativeState& state) {
    int width = state.rect.right - state.rect.left;
    int height = state.rect.bottom - state.rect.top;
    if (state.decorated && state.serverFrame && state.client.right > state.client.left) state.shown = state.client;
    else state.shown = RECT{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    double factor = Factor();
    state.logicalWidth = Logical(state.shown.right - state.shown.left, factor);
    state.logicalHeight = Logical(state.shown.bottom - state.shown.top, factor);
}

void WaylandDriver::ApplyLayerGeometry(NativeState& state) {
    RECT output = state.outputIndex >= 0 ? OutputRect(state.outputIndex) : RECT{};
    double factor = Factor();
    POINT margins{static_cast<int16_t>(std::lround((state.rect.left - output.left) / factor)),
                  static_cast<int16_t>(std::lround((state.rect.top - output.top) / factor))};
    zwlr_layer_surface_v1_set_size(state.layer, static_cast<uint32_t>(state.logicalWidth),
                                   static_cast<uint32_t>(state.logicalHeight));
    if (margins.x == state.margins.x && margins.y == state.margins.y) return;
    state.margins = margins;
    zwlr_layer_surface_v1_set_margin(state.layer, margins.y, 0, 0, margins.x);
    state.committed = POINT{state.rect.left, state.rect.top};
    // The pointer's events keep the old place until the compositor has
    // taken the commit that carries the new one.
    if (state.sync == nullptr && state.configured) {
        state.sync = wl_display_sync(display);
        wl_callback_add_listener(state.sync, &kSyncListener, &state);
    }
}

void WaylandDriver::OnSyncDone(NativeState& state) {
    state.sync = nullptr;
    state.applied = state.committed;
}

void WaylandDriver::ApplyToplevelGeometry(NativeState& state) {
    xdg_toplevel_set_min_size(state.toplevel, state.logicalWidth, state.logicalHeight);
    xdg_toplevel_set_max_size(state.toplevel, state.logicalWidth, state.logicalHeight);
    if (state.configured)
        xdg_surface_set_window_geometry(state.xdgSurface, 0, 0, state.logicalWidth, state.logicalHeight);
}

// An owned toplevel lies for the window layer in a place of its own outside
// the screen: the window layer moves it there as if it had been dragged.
// The clock stays at its stored place whatever its role, as the window
// layer saves where it moves.
void WaylandDriver::Park(NativeState& state) {
    int x = kParkingLeft + state.slot * kParkingStride;
    int y = kParkingTop;
    if (state.rect.left == x && state.rect.top == y) return;
    InputEvent moved;
    moved.kind = InputEvent::Kind::WindowMoved;
    moved.window = state.handle;
    moved.x = x;
    moved.y = y;
    moved.atMilliseconds = NowMilliseconds();
    // One such move waits for the window at a time.
    for (int i = 0; i < pendingCount; ++i) {
        InputEvent& waiting = pending[(pendingHead + i) % kPendingEvents];
        if (waiting.kind == InputEvent::Kind::WindowMoved && waiting.window == state.handle) {
            waiting = moved;
            return;
        }
    }
    Queue(moved);
}

void WaylandDriver::OnLayerConfigure(NativeState& state, uint32_t serial, uint32_t, uint32_t) {
    state.configureSerial = serial;
    state.ackPending = true;
    bool first = !state.configured;
    state.configured = true;
    if (first) {
        state.applied = state.committed;
        PresentArea(state, state.shown);
    } else {
        zwlr_layer_surface_v1_ack_configure(state.layer, serial);
        state.ackPending = false;
        wl_surface_commit(state.surface);
    }
}

// The compositor will not show the clock again (its output went): the
// clock ends as when its window is closed.
void WaylandDriver::OnLayerClosed(NativeState& state) {
    InputEvent close;
    close.kind = InputEvent::Kind::CloseRequest;
    close.window = state.handle;
    close.atMilliseconds = NowMilliseconds();
    Queue(close);
    zwlr_layer_surface_v1_destroy(state.layer);
    state.layer = nullptr;
    state.configured = false;
}

void WaylandDriver::OnXdgConfigure(NativeState& state, uint32_t serial) {
    state.configureSerial = serial;
    state.ackPending = true;
    bool first = !state.configured;
    RECT before = state.shown;
    UpdateShown(state);
    state.configured = true;
    bool changed = std::memcmp(&before, &state.shown, sizeof before) != 0;
    if (first || changed) {
        ApplyToplevelGeometry(state);
        PresentArea(state, state.shown);
    } else {
        xdg_surface_ack_configure(state.xdgSurface, serial);
        state.ackPending = false;
        wl_surface_commit(state.surface);
    }
}

void WaylandDriver::OnDecorationMode(NativeState& state, uint32_t mode) {
    state.serverFrame = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

void WaylandDriver::OnToplevelClose(NativeState& state) {
    InputEvent close;
    close.kind = InputEvent::Kind::CloseRequest;
    close.window = state.handle;
    close.atMilliseconds = NowMilliseconds();
    Queue(close);
}

}  // namespace platform::wayland

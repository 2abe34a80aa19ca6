// What the files of the Wayland driver share. Only this folder includes
// Wayland and xkbcommon headers. One connection; per top-level window of
// ours one wl_surface with its role: the clock (a window without owner or
// frame) a layer surface in the overlay layer, where the compositor offers
// layer-shell; every other window an xdg toplevel.
//
// Coordinates: Wayland tells a client nothing of where its windows are,
// except for a layer surface, which is placed by its margins. The driver's
// screen is the compositor's layout in logical pixels times our scale
// factor, so at the output's own scale a screen pixel is a device pixel.
// The clock's rect is its real place; an xdg toplevel is told to the window
// layer as lying in a spot of its own far outside the screen (its parking
// place), so that a press on one window is never taken for a press on
// another that overlaps it only in our bookkeeping.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display/display_driver.h"
#include "platform/windows.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_shm_pool;
struct wl_buffer;
struct wl_surface;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_callback;
struct wl_data_device_manager;
struct wl_data_device;
struct wl_data_offer;
struct wl_data_source;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct xdg_activation_v1;
struct xdg_activation_token_v1;
struct wp_viewporter;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;
struct wp_viewport;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct wl_seat_listener;
struct wl_data_device_listener;

namespace platform::wayland {

constexpr int kMaxNativeWindows = 16;  // the clock, its nested dialogs and message boxes
constexpr int kMaxOutputs = 8;
constexpr int kPendingEvents = 32;
constexpr int kParkingLeft = -32000;  // where xdg toplevels lie for the window layer
constexpr int kParkingTop = -16000;
constexpr int kParkingStride = 2000;

// The listeners of the seat (wayland_input.cpp) and of the data device
// (wayland_clipboard.cpp), which the registry's listener adds.
extern const ::wl_seat_listener kSeatListener;
extern const ::wl_data_device_listener kDataDeviceListener;

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    uint32_t name = 0;  // the registry's
    int x = 0, y = 0;   // logical position in the layout
    int modeWidth = 0, modeHeight = 0;
    int logicalWidth = 0, logicalHeight = 0;  // from xdg-output; 0: mode / scale
    int scale = 1;
};

// One shared-memory buffer; the compositor reads it until it releases it.
struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;
    RECT stale{};  // buffer coordinates: what changed in the surface since it was last filled
};

struct NativeState {
    bool used = false;
    HWND handle{};
    HWND owner{};
    Surface* pixels = nullptr;
    RECT rect{};  // the window layer's, screen coordinates
    RECT client{};
    bool visible = false;
    bool topmost = false;
    bool decorated = false;
    bool modal = false;
    char title[kMaxWindowText] = {};
    int slot = 0;

    wl_surface* surface = nullptr;
    wp_viewport* viewport = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    bool serverFrame = false;  // the compositor draws the frame: only the client area shows
    bool configured = false;   // the role's first configure came: buffers may be attached
    uint32_t configureSerial = 0;
    bool ackPending = false;
    int outputIndex = -1;    // the layer surface's output
    int keyboardAsked = -1;  // the layer surface's keyboard interactivity as last asked
    RECT shown{};            // the part of the surface on screen
    int logicalWidth = 0;    // the surface's size for the compositor
    int logicalHeight = 0;
    int destinationWidth = 0;  // as last told the viewport (0: never)
    int destinationHeight = 0;
    int bufferScale = 1;            // as last told the surface
    POINT margins{-32768, -32768};  // the layer surface's, as last committed
    // Where the layer surface lies for the pointer events that arrive now:
    // a margin takes effect when the compositor has read the commit that
    // carries it, which the sync after it tells.
    POINT applied{};
    POINT committed{};
    wl_callback* sync = nullptr;
    bool parked = false;

    int fd = -1;
    void* memory = nullptr;
    size_t memorySize = 0;
    wl_shm_pool* pool = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
    Buffer buffers[2];
    RECT waiting{};  // surface coordinates: changed while both buffers were busy
};

class WaylandDriver final : public DisplayDriver {
public:
    bool Open();

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    double ScreenDpi() const override;
    void WindowCreated(const NativeWindow& window) override;
    void WindowDestroyed(HWND window) override;
    void WindowChanged(const NativeWindow& window) override;
    void WindowRaised(HWND window) override;
    void Present(const NativeWindow& window) override;
    WaitResult WaitForEvent(int64_t deadline, InputEvent* event) override;
    bool BeginNativeMove(HWND window, int screenX, int screenY) override;
    void Beep(UINT type) override;
    void WatchInput(int descriptor) override { watchedInput = descriptor; }
    void SetClipboardText(const char* text) override;
    int GetClipboardText(char* buffer, int size) override;

    // The listeners' way in (the protocols call plain functions).
    void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void OnGlobalRemoved(uint32_t name);
    Output* FindOutput(wl_output* output);
    Output* FindXdgOutput(zxdg_output_v1* output);
    NativeState* FindSurface(wl_surface* surface);
    void OnLayerConfigure(NativeState& state, uint32_t serial, uint32_t width, uint32_t height);
    void OnLayerClosed(NativeState& state);
    void OnXdgConfigure(NativeState& state, uint32_t serial);
    void OnDecorationMode(NativeState& state, uint32_t mode);
    void OnToplevelClose(NativeState& state);
    void OnSyncDone(NativeState& state);
    void OnBufferReleased(wl_buffer* buffer);
    void OnActivationToken(xdg_activation_token_v1* token, const char* text);
    void OnSeatCapabilities(uint32_t capabilities);
    void OnPointerEnter(uint32_t serial, wl_surface* surface, double x, double y);
    void OnPointerLeave(wl_surface* surface);
    void OnPointerMotion(uint32_t time, double x, double y);
    void OnPointerButton(uint32_t serial, uint32_t time, uint32_t button, uint32_t pressed);
    void OnPointerAxis(uint32_t axis, double value);
    void OnPointerAxisDiscrete(uint32_t axis, int32_t steps);
    void OnRelativeMotion(double dx, double dy);
    void OnKeymap(uint32_t format, int fd, uint32_t size);
    void OnKeyboardEnter(uint32_t serial, wl_surface* surface);
    void OnKeyboardLeave(wl_surface* surface);
    void OnKey(uint32_t serial, uint32_t time, uint32_t key, uint32_t pressed);
    void OnModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    void OnRepeatInfo(int32_t rate, int32_t delay);
    void OnDataOffer(wl_data_offer* offer);
    void OnOfferMime(wl_data_offer* offer, const char* mime);
    void OnSelection(wl_data_offer* offer);
    void OnSourceSend(wl_data_source* source, const char* mime, int fd);
    void OnSourceCancelled(wl_data_source* source);

private:
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorationManager = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    xdg_activation_v1* activation = nullptr;
    wp_viewporter* viewporter = nullptr;
    zwp_relative_pointer_manager_v1* relativePointerManager = nullptr;
    zwp_relative_pointer_v1* relativePointer = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    uint32_t layerShellVersion = 0;
    wl_data_device_manager* dataDeviceManager = nullptr;
    wl_data_device* dataDevice = nullptr;
    uint32_t seatVersion = 0;
    uint32_t compositorVersion = 0;
    Output outputs[kMaxOutputs];
    NativeState windows[kMaxNativeWindows];
    int windowsInUse = 0;
    InputEvent pending[kPendingEvents];
    int pendingHead = 0;
    int pendingCount = 0;
    bool broken = false;    // the connection is gone
    int64_t quietAt = -1;   // when poll last found nothing to read
    int watchedInput = -1;  // a descriptor whose input ends a wait too

    // Input.
    xkb_context* xkbContext = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    NativeState* pointerOver = nullptr;
    NativeState* keyboardIn = nullptr;
    double pointerX = 0, pointerY = 0;  // surface-local, logical
    // While a button is held on a layer surface, the pointer in screen
    // coordinates: where it was pressed plus the relative motion since.
    // Compositors differ on whether the surface-local positions of a held
    // button follow a surface that moves meanwhile (sway's do not); the
    // relative motion is the same under all of them.
    bool holding = false;
    int buttonsDown = 0;
    double heldX = 0, heldY = 0;
    uint32_t lastSerial = 0;  // of the latest press or key, for requests that want one
    uint32_t pressSerial = 0;
    double axisRest = 0;
    bool discreteSeen = false;
    int repeatRate = 25;
    int repeatDelay = 600;
    uint32_t repeatKey = 0;
    int64_t repeatAt = -1;
    InputEvent repeatEvent{};
    HWND raising{};  // a window waiting for its activation token

    // Clipboard.
    wl_data_offer* newOffer = nullptr;
    bool newOfferText = false;
    wl_data_offer* selection = nullptr;
    bool selectionText = false;
    wl_data_source* source = nullptr;
    std::string clipboardText;

    // wayland_driver.cpp: the connection and the wait.
    bool Roundtrip();
    bool BindCore(wl_registry* from, uint32_t name, const char* interface, uint32_t version);
    bool BindExtension(wl_registry* from, uint32_t name, const char* interface, uint32_t version);
    void AddOutput(wl_registry* from, uint32_t name, uint32_t version);
    void WatchLogicalSize(Output& output);
    void Queue(const InputEvent& event);
    void QueueMove(const InputEvent& event);
    bool TakePending(InputEvent* event);
    bool Flush();
    bool ReadAndDispatch(int64_t deadline);
    bool RepeatKey(InputEvent* event);
    NativeState* Find(HWND window);
    double Factor() const;
    int OutputAt(int screenX, int screenY) const;
    RECT OutputRect(int index) const;

    // wayland_windows.cpp: surfaces and their roles.
    void Show(NativeState& state);
    void Hide(NativeState& state);
    void MakeLayerSurface(NativeState& state);
    void MakeToplevel(NativeState& state);
    void UpdateShown(NativeState& state);
    void ApplyLayerGeometry(NativeState& state);
    void ApplyToplevelGeometry(NativeState& state);
    void Park(NativeState& state);
    void CommitState(NativeState& state);
    void UpdateKeyboardInteractivity();

    // wayland_present.cpp: pixels.
    bool EnsureBuffers(NativeState& state);
    void DropBuffers(NativeState& state);
    void PresentArea(NativeState& state, RECT area);
    void FillBuffer(NativeState& state, Buffer& buffer, const RECT& area);
    void ApplyBufferScale(NativeState& state);

    // wayland_input.cpp
    void FillPointerEvent(InputEvent* event);
    void FillModifierFlags(InputEvent* event);
    UINT VirtualKeyOfKey(uint32_t keycode);
};

}  // namespace platform::wayland

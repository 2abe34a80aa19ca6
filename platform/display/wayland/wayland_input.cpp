// Input: the seat's pointer and keyboard. Pointer positions come
// surface-local in logical pixels and go to the window layer in screen
// coordinates: the surface's place (the layer surface's margins as the
// compositor has them now, a toplevel's parking place) plus the position
// in its buffer's pixels. Keys go through xkbcommon with the compositor's
// keymap; a held key repeats at the rate the compositor names.
#include "platform/display/wayland/wayland_driver.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <relative-pointer-unstable-v1-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/system.h"
#include "platform/utf8.h"

namespace platform::wayland {
namespace {

// Turns the seat's Wayland events into InputEvent records and hands them to Queue. libwayland
// calls the small listener functions, which get the driver back from the listener's data, turn
// fixed-point numbers into doubles and pass them to the On... methods. The pointer methods share
// pointerOver, the last surface-local position and the state of a hold; the key methods share
// keymap, keyState, keyboardIn and the repeat fields. Buttons and the wheel give events only after
// an enter has set pointerOver, keys only once a keymap has arrived and keyboardIn is set.
constexpr uint32_t kButtonLeft = 0x110;  // the kernel's BTN_LEFT, BTN_RIGHT, BTN_MIDDLE
constexpr uint32_t kButtonRight = 0x111;
constexpr uint32_t kButtonMiddle = 0x112;
constexpr UINT kVirtualNumpad0 = 0x60;
constexpr double kAxisStep = 10.0;  // a wheel's notch in axis units, where no discrete steps come

WaylandDriver* DriverOf(void* data) { return static_cast<WaylandDriver*>(data); }

struct KeyName {
    xkb_keysym_t symbol;
    UINT virtualKey;
};

// Searched from the top by VirtualKeyOf after its ranges have failed. Several keysyms may lead to
// one virtual key: left and right Shift both give VK_SHIFT, and the keypad's arrows give the same
// codes as the main ones.
const KeyName kKeyNames[] = {
    {XKB_KEY_BackSpace, VK_BACK},
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},
    {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_KP_Enter, VK_RETURN},
    {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_Prior, VK_PRIOR},
    {XKB_KEY_Next, VK_NEXT},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_KP_Prior, VK_PRIOR},
    {XKB_KEY_KP_Next, VK_NEXT},
    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CONTROL},
    {XKB_KEY_Control_R, VK_CONTROL},
    {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_R, VK_MENU},
    {XKB_KEY_Meta_L, VK_MENU},
    {XKB_KEY_Meta_R, VK_MENU},
    {XKB_KEY_Pause, 0x13},
    {XKB_KEY_Caps_Lock, 0x14},
    {XKB_KEY_Print, 0x2C},
    {XKB_KEY_Super_L, 0x5B},
    {XKB_KEY_Super_R, 0x5C},
    {XKB_KEY_Menu, 0x5D},
    {XKB_KEY_KP_Multiply, 0x6A},
    {XKB_KEY_KP_Add, 0x6B},
    {XKB_KEY_KP_Subtract, 0x6D},
    {XKB_KEY_KP_Decimal, 0x6E},
    {XKB_KEY_KP_Divide, 0x6F},
    {XKB_KEY_Num_Lock, 0x90},
    {XKB_KEY_Scroll_Lock, 0x91},
    {XKB_KEY_semicolon, 0xBA},
    {XKB_KEY_equal, 0xBB},
    {XKB_KEY_comma, 0xBC},
    {XKB_KEY_minus, 0xBD},
    {XKB_KEY_period, 0xBE},
    {XKB_KEY_slash, 0xBF},
    {XKB_KEY_grave, 0xC0},
    {XKB_KEY_bracketleft, 0xDB},
    {XKB_KEY_backslash, 0xDC},
    {XKB_KEY_bracketright, 0xDD},
    {XKB_KEY_apostrophe, 0xDE},
};

// Tries the consecutive ranges first, then the table; 0 means that the keysym has no virtual key.
// Lower-case letters fold onto the upper-case codes: XKB_KEY_c lies 2 past XKB_KEY_a, so it gives
// 'A' + 2, which is 'C'.
UINT VirtualKeyOf(xkb_keysym_t symbol) {
    if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z) return static_cast<UINT>('A' + (symbol - XKB_KEY_a));
    // The keysyms of Latin capitals and of digits equal their ASCII codes, so a cast is enough.
    if (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z) return static_cast<UINT>(symbol);
    if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9) return static_cast<UINT>(symbol);
    // The keypad's digits stay apart from the main row's: XKB_KEY_KP_5 gives 0x60 + 5 = 0x65,
    // while XKB_KEY_5 gives 0x35.
    if (symbol >= XKB_KEY_KP_0 && symbol <= XKB_KEY_KP_9)
        return kVirtualNumpad0 + static_cast<UINT>(symbol - XKB_KEY_KP_0);
    if (symbol >= XKB_KEY_F1 && symbol <= XKB_KEY_F24) return VK_F1 + static_cast<UINT>(symbol - XKB_KEY_F1);
    for (const KeyName& name : kKeyNames)
        if (name.symbol == symbol) return name.virtualKey;
    return 0;
}

void SeatCapabilities(void* data, wl_seat*, uint32_t capabilities) { DriverOf(data)->OnSeatCapabilities(capabilities); }
void SeatName(void*, wl_seat*, const char*) {}

void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    DriverOf(data)->OnPointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface) { DriverOf(data)->OnPointerLeave(surface); }
void PointerMotion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
    DriverOf(data)->OnPointerMotion(time, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerButton(void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state) {
    DriverOf(data)->OnPointerButton(serial, time, button, state);
}
void PointerAxis(void* data, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
    DriverOf(data)->OnPointerAxis(axis, wl_fixed_to_double(value));
}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void* data, wl_pointer*, uint32_t axis, int32_t steps) {
    DriverOf(data)->OnPointerAxisDiscrete(axis, steps);
}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
// The entries are matched by position, so their order must follow the fields of
// wl_pointer_listener. Events without a use here still need an empty function, as libwayland
// aborts the process when an event meets a null entry.
const wl_pointer_listener kPointerListener = {
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxisValue120};

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int fd, uint32_t size) {
    DriverOf(data)->OnKeymap(format, fd, size);
}
// The array of keys already down is not passed on, so a key held while the focus arrives gives no
// KeyDown from the enter.
void KeyboardEnter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
    DriverOf(data)->OnKeyboardEnter(serial, surface);
}
void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
    DriverOf(data)->OnKeyboardLeave(surface);
}
void KeyboardKey(void* data, wl_keyboard*, uint32_t serial, uint32_t time, uint32_t key, uint32_t state) {
    DriverOf(data)->OnKey(serial, time, key, state);
}
void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    DriverOf(data)->OnModifiers(depressed, latched, locked, group);
}
void KeyboardRepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    DriverOf(data)->OnRepeatInfo(rate, delay);
}
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeatInfo};

void RelativeMotion(void* data, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t,
                    wl_fixed_t) {
    DriverOf(data)->OnRelativeMotion(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
}
const zwp_relative_pointer_v1_listener kRelativeListener = {RelativeMotion};

}  // namespace

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

// Can come again whenever a device is plugged in or out. Each device is made only when it is newly
// there and torn down only when it was there before, so a repeat of the same capabilities changes
// nothing.
void WaylandDriver::OnSeatCapabilities(uint32_t capabilities) {
    bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasPointer && pointer == nullptr) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &kPointerListener, this);
        // The relative pointer is optional; OnPointerButton starts a hold only where there is one.
        if (relativePointerManager != nullptr) {
            relativePointer = zwp_relative_pointer_manager_v1_get_relative_pointer(relativePointerManager, pointer);
            zwp_relative_pointer_v1_add_listener(relativePointer, &kRelativeListener, this);
        }
    } else if (!hasPointer && pointer != nullptr) {
        if (relativePointer != nullptr) zwp_relative_pointer_v1_destroy(relativePointer);
        relativePointer = nullptr;
        // A destroyed pointer sends neither a leave nor a release, so what these would have reset
        // is reset here.
        holding = false;
        buttonsDown = 0;
        wl_pointer_destroy(pointer);
        pointer = nullptr;
        pointerOver = nullptr;
    }
    if (hasKeyboard && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &kKeyboardListener, this);
    } else if (!hasKeyboard && keyboard != nullptr) {
        wl_keyboard_destroy(keyboard);
        keyboard = nullptr;
        keyboardIn = nullptr;
        // -1 stands for no repeat under way. The release that would end it cannot come from a
        // keyboard that is gone.
        repeatAt = -1;
    }
}

// Where the pointer is, in screen coordinates: the surface's place and the
// pointer's position in the buffer's pixels.
void WaylandDriver::FillPointerEvent(InputEvent* event) {
    event->atMilliseconds = NowMilliseconds();
    FillModifierFlags(event);
    // During a hold the place is the one OnRelativeMotion adds up. The surface-local position
    // would not do, as it also changes when the surface itself moves under the pointer.
    if (holding) {
        event->x = static_cast<int>(std::floor(heldX));
        event->y = static_cast<int>(std::floor(heldY));
        return;
    }
    // Each caller returns before this point when pointerOver is null, and a new one must do the
    // same.
    NativeState& state = *pointerOver;
    int width = state.shown.right - state.shown.left;
    int height = state.shown.bottom - state.shown.top;
    // Buffer pixels per logical pixel. With 300 pixels shown at a logical width of 200, toX is 1.5
    // and a pointerX of 10.4 becomes floor(15.6) = 15. A logical size of 0 falls back to 1 instead
    // of dividing by it.
    double toX = state.logicalWidth > 0 ? static_cast<double>(width) / state.logicalWidth : 1;
    double toY = state.logicalHeight > 0 ? static_cast<double>(height) / state.logicalHeight : 1;
    // rect may already hold a place the compositor has yet to take, and the pointer's position is
    // still relative to the old one. Using rect for a layer surface would make the pointer jump by
    // the difference in the middle of a move.
    POINT origin = state.layer != nullptr ? state.applied : POINT{state.rect.left, state.rect.top};
    event->x = origin.x + state.shown.left + static_cast<int>(std::floor(pointerX * toX));
    event->y = origin.y + state.shown.top + static_cast<int>(std::floor(pointerY * toY));
}

void WaylandDriver::FillModifierFlags(InputEvent* event) {
    if (keyState == nullptr) return;
    // The call gives 1 for active, 0 for inactive and -1 for a name the keymap lacks, so the test
    // must be for more than 0.
    event->shift = xkb_state_mod_name_is_active(keyState, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    event->control = xkb_state_mod_name_is_active(keyState, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
    event->alt = xkb_state_mod_name_is_active(keyState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
}

void WaylandDriver::OnPointerEnter(uint32_t, wl_surface* surface, double x, double y) {
    pointerOver = FindSurface(surface);
    pointerX = x;
    pointerY = y;
    // Stands before the null test, so that a layer surface the pointer is no longer over gives up
    // the keyboard even when the new surface is not found.
    UpdateKeyboardInteractivity();
    if (pointerOver == nullptr) return;
    InputEvent event;
    event.kind = InputEvent::Kind::MouseMove;
    FillPointerEvent(&event);
    // Uses Queue and not QueueMove, so a move still waiting from before the enter is kept.
    Queue(event);
}

void WaylandDriver::OnPointerLeave(wl_surface* surface) {
    if (pointerOver != nullptr && pointerOver->surface == surface) pointerOver = nullptr;
    holding = false;
    // OnPointerButton ignores releases while no surface is under the pointer, so a count carried
    // over could stay too high and keep a later hold from ending.
    buttonsDown = 0;
    UpdateKeyboardInteractivity();
}

void WaylandDriver::OnPointerMotion(uint32_t, double x, double y) {
    // Stored during a hold too, so that the first event after it starts from the pointer's latest
    // place.
    pointerX = x;
    pointerY = y;
    if (pointerOver == nullptr || holding) return;
    InputEvent event;
    event.kind = InputEvent::Kind::MouseMove;
    FillPointerEvent(&event);
    QueueMove(event);
}

// Only where the pointer is now matters: a move still waiting is replaced.
void WaylandDriver::QueueMove(const InputEvent& event) {
    if (pendingCount > 0) {
        // Only the newest event may be replaced: a move with a press behind it keeps its place in
        // the order. The newest sits at head + count - 1 around the ring; in a ring of 8 with head
        // 6 and count 3 that is slot 0.
        InputEvent& last = pending[(pendingHead + pendingCount - 1) % kPendingEvents];
        if (last.kind == InputEvent::Kind::MouseMove) {
            last = event;
            return;
        }
    }
    Queue(event);
}

void WaylandDriver::OnPointerButton(uint32_t serial, uint32_t, uint32_t button, uint32_t pressed) {
    if (pointerOver == nullptr) return;
    int number = button == kButtonLeft ? 1 : button == kButtonMiddle ? 2 : button == kButtonRight ? 3 : 0;
    if (number == 0) return;
    bool down = pressed == WL_POINTER_BUTTON_STATE_PRESSED;
    // pressSerial keeps the serial of a button press alone, for BeginNativeMove, which must name
    // the press that starts the drag. lastSerial is also set by key presses and keyboard enters
    // and goes with WindowRaised's request.
    if (down) {
        lastSerial = serial;
        pressSerial = serial;
    }
    InputEvent event;
    event.kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    event.button = number;
    FillPointerEvent(&event);
    // Kept from going below 0, as a release can arrive for a press that was counted before a leave
    // cleared the count.
    buttonsDown = down ? buttonsDown + 1 : std::max(0, buttonsDown - 1);
    // The hold starts from the place just filled into the event, so this must follow
    // FillPointerEvent. The added 0.5 aims at the pixel's middle: from 120.5 a travel of -0.4
    // still floors to 120.
    if (down && !holding && pointerOver->layer != nullptr && relativePointer != nullptr) {
        holding = true;
        heldX = event.x + 0.5;
        heldY = event.y + 0.5;
    }
    // Cleared only after the event is filled, so the last release still reports the held position.
    if (buttonsDown == 0) holding = false;
    Queue(event);
}

// Motion while a button is held on a layer surface, which our own loop may
// be moving: the pointer's own travel, in screen pixels.
void WaylandDriver::OnRelativeMotion(double dx, double dy) {
    if (!holding || pointerOver == nullptr) return;
    // Travel comes in logical pixels: a dx of 2 at a factor of 1.5 adds 3. Fractions stay in heldX
    // and heldY, so slow movement is not lost to rounding.
    heldX += dx * Factor();
    heldY += dy * Factor();
    InputEvent event;
    event.kind = InputEvent::Kind::MouseMove;
    FillPointerEvent(&event);
    QueueMove(event);
}

// The wheel: whole notches where the compositor counts them, else the
// axis's distance in steps of a notch.
void WaylandDriver::OnPointerAxisDiscrete(uint32_t axis, int32_t steps) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL || pointerOver == nullptr || steps == 0) return;
    // The protocol sends the discrete count ahead of the axis event it belongs to, so this flag is
    // up in time to keep OnPointerAxis from counting the same notch again.
    discreteSeen = true;
    InputEvent event;
    event.kind = InputEvent::Kind::Wheel;
    event.wheelSteps = -steps;  // positive axis values scroll down, towards the user
    FillPointerEvent(&event);
    Queue(event);
}

void WaylandDriver::OnPointerAxis(uint32_t axis, double value) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL || pointerOver == nullptr || discreteSeen) return;
    // Collects small distances until they fill a notch. Values of 6 and 7 give no step, then 13 /
    // 10 = 1 step, with 3 left for the next event. The cast cuts towards zero, so scrolling up
    // works alike: -13 gives -1 and leaves -3.
    axisRest += value;
    int steps = static_cast<int>(axisRest / kAxisStep);
    if (steps == 0) return;
    axisRest -= steps * kAxisStep;
    InputEvent event;
    event.kind = InputEvent::Kind::Wheel;
    event.wheelSteps = -steps;
    FillPointerEvent(&event);
    Queue(event);
}

// The descriptor is ours once the event arrives, so every path closes it. The mapping outlives the
// close, which is why that can follow mmap at once.
void WaylandDriver::OnKeymap(uint32_t format, int fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || xkbContext == nullptr || size == 0) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    // The length stops at the text's closing NUL, and at size if there is none. The text is parsed
    // into a keymap of its own, so it can be unmapped straight after.
    xkb_keymap* made = xkb_keymap_new_from_buffer(xkbContext, static_cast<const char*>(text),
                                                  strnlen(static_cast<const char*>(text), size),
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not parse leaves the old one and its state in use.
    if (made == nullptr) return;
    if (keyState != nullptr) xkb_state_unref(keyState);
    if (keymap != nullptr) xkb_keymap_unref(keymap);
    keymap = made;
    // The new state has no modifier down until OnModifiers next brings the masks.
    keyState = xkb_state_new(keymap);
}

void WaylandDriver::OnKeyboardEnter(uint32_t serial, wl_surface* surface) {
    keyboardIn = FindSurface(surface);
    lastSerial = serial;
}

void WaylandDriver::OnKeyboardLeave(wl_surface* surface) {
    if (keyboardIn != nullptr && keyboardIn->surface == surface) keyboardIn = nullptr;
    repeatAt = -1;
}

// The key's code as the first layout has it; a key that types a letter of
// another script there takes its code from a layout where it types a
// Latin one, where there is such a layout.
UINT WaylandDriver::VirtualKeyOfKey(uint32_t keycode) {
    // Starts from the symbol under the present modifiers and layout, and searches only if that has
    // no code. On a US layout Shift+1 types an exclamation mark, which gives 0; level 0 of the
    // first layout, the unshifted one, then gives '1'.
    UINT virtualKey = VirtualKeyOf(xkb_state_key_get_one_sym(keyState, keycode));
    xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t layout = 0; virtualKey == 0 && layout < layouts; ++layout) {
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &symbols) > 0)
            virtualKey = VirtualKeyOf(symbols[0]);
    }
    return virtualKey;
}

void WaylandDriver::OnKey(uint32_t serial, uint32_t, uint32_t key, uint32_t pressed) {
    if (keyState == nullptr || keyboardIn == nullptr) return;
    uint32_t keycode = key + 8;  // the evdev code, as xkb numbers keys
    bool down = pressed == WL_KEYBOARD_KEY_STATE_PRESSED;
    InputEvent event;
    event.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    event.virtualKey = VirtualKeyOfKey(keycode);
    event.atMilliseconds = NowMilliseconds();
    FillModifierFlags(&event);
    if (down) {
        lastSerial = serial;
        char text[16] = {};
        int length = xkb_state_key_get_utf8(keyState, keycode, text, sizeof text);
        // Control characters are no text: Ctrl+C yields byte 0x03, so that event carries only its
        // virtual key and the control flag.
        bool printable = length > 0 && length < kEventTextSize && static_cast<unsigned char>(text[0]) >= 0x20 &&
                         text[0] != 0x7F;
        if (printable && Utf8CharacterBytes(text, static_cast<size_t>(length)) == static_cast<size_t>(length))
            std::memcpy(event.text, text, static_cast<size_t>(length));
    }
    if (event.virtualKey == 0 && event.text[0] == '\0') return;
    // One key repeats at a time: a later press that repeats takes over, and releasing some other
    // key leaves it running. A press at 5000 ms with a delay of 400 is due again at 5400.
    if (down && xkb_keymap_key_repeats(keymap, keycode) && repeatRate > 0) {
        repeatKey = key;
        repeatEvent = event;
        repeatAt = event.atMilliseconds + repeatDelay;
    } else if (!down && key == repeatKey) {
        repeatAt = -1;
    }
    Queue(event);
}

// A held key's next press, when its time has come.
bool WaylandDriver::RepeatKey(InputEvent* event) {
    if (repeatAt < 0 || NowMilliseconds() < repeatAt || keyboardIn == nullptr) return false;
    *event = repeatEvent;
    event->atMilliseconds = NowMilliseconds();
    // At 25 a second the step is 40 ms, so 5400 is followed by 5440. The rate cannot be 0 here:
    // OnKey starts no repeat at 0, and OnRepeatInfo stops one when the rate becomes 0.
    repeatAt += 1000 / repeatRate;
    // After a late call the missed presses are dropped instead of sent in a burst: called at 5600,
    // the next is due at 5640, not 5440.
    if (repeatAt < event->atMilliseconds) repeatAt = event->atMilliseconds + 1000 / repeatRate;
    return true;
}

void WaylandDriver::OnModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    // The compositor sends one effective group; it goes in as the locked layout, with the
    // depressed and latched layouts at 0.
    if (keyState != nullptr) xkb_state_update_mask(keyState, depressed, latched, locked, 0, 0, group);
}

void WaylandDriver::OnRepeatInfo(int32_t rate, int32_t delay) {
    // The cap keeps 1000 / repeatRate at 1 ms or more; a higher rate would make the whole-number
    // division give 0.
    repeatRate = rate > 0 ? std::min(rate, 1000) : 0;
    repeatDelay = delay > 0 ? delay : 0;
    if (repeatRate == 0) repeatAt = -1;
}

}  // namespace platform::wayland

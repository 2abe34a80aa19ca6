// A window that asks for no decoration (the Motif hints, a fixed size) and
// that the window manager framed all the same is shown as one that no
// window manager handles. The rule is one, and decided by what the window
// manager did, not by its name: once the window is mapped, a border that
// the window manager gave the window itself, or frame extents it says it
// draws round it, make the window go, and a new X window take its place,
// override-redirect, at the place and size it asked for. (A frame window
// larger than the client is no sign: weston's has room for shadows it does
// not draw for an undecorated window.) A new one,
// since what a window manager leaves on a window it let go stays there (its
// passive button grabs: awesome's would take every press). The window
// manager's services are ours then: the window raises itself when covered
// (KeepAbove), takes the keyboard at a press and gives it back as the
// pointer leaves (OnPress, HandFocusBack), and is moved by our
// own loop under our pointer grab (BeginNativeMove). It is on every
// workspace and in no task list, since no window manager knows it.
#include "platform/display/x11/x11_driver.h"
#include "platform/system.h"

namespace platform::x11 {

// True when the window was made again for that reason (the caller then
// does nothing more with the old one's event).
bool X11Driver::CheckFramed(NativeState& state) {
    bool candidate = !state.decorated && !state.unmanaged && state.viewable && wmPresent;
    if (!candidate || !FramedAnyway(state)) return false;
    ShowUnmanaged(state);
    return true;
}

bool X11Driver::FramedAnyway(NativeState& state) {
    ::Window rootReturn = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depthReturn = 0;
    if (!XGetGeometry(display, state.xid, &rootReturn, &x, &y, &width, &height, &border, &depthReturn)) return false;
    if (border > 0) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool extents = false;
    if (XGetWindowProperty(display, state.xid, atoms.netFrameExtents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            if (reinterpret_cast<const long*>(data)[i] != 0) extents = true;
    if (data != nullptr) XFree(data);
    return extents;
}

// The keyboard stays where the window manager puts it as the old window
// goes: the window takes it when clicked. The dialogs it owns (none yet,
// as a rule) follow it.
void X11Driver::ShowUnmanaged(NativeState& state) {
    ::Window old = state.xid;
    if (state.inputContext != nullptr) XDestroyIC(state.inputContext);
    state.inputContext = nullptr;
    if (focusWindow == old) focusWindow = 0;
    state.unmanaged = true;
    state.mapped = false;
    state.viewable = false;
    OpenXWindow(state);
    for (NativeState& other : windows)
        if (other.used && other.owner == old) {
            other.owner = state.xid;
            XSetTransientForHint(display, other.xid, state.xid);
        }
    XDestroyWindow(display, old);
    Map(state);
}

}  // namespace platform::x11

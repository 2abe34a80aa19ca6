// The clipboard is the X CLIPBOARD selection. Setting it makes our helper
// window its owner, and we answer other clients' requests for it as UTF-8
// or Latin-1 text. Reading asks the owner to convert it and waits a short
// while for the answer; events that arrive meanwhile stay in Xlib's queue
// for the loop, and requests for our own selection are answered at once.
#include <poll.h>

#include <climits>
#include <cstring>

#include "platform/display/x11/x11_driver.h"
#include "platform/system.h"
#include "platform/utf8.h"

namespace platform::x11 {
namespace {

constexpr int64_t kSelectionTimeout = 500;

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string text;
    for (unsigned char byte : latin1) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// Characters beyond Latin-1 become '?'.
std::string Utf8ToLatin1(const std::string& utf8) {
    std::string text;
    for (size_t at = 0; at < utf8.size();) {
        size_t bytes = Utf8CharacterBytes(utf8.data() + at, utf8.size() - at);
        auto lead = static_cast<unsigned char>(utf8[at]);
        if (bytes == 1) text += static_cast<char>(lead < 0x80 ? lead : '?');
        else if (bytes == 2 && lead <= 0xC3)
            text += static_cast<char>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[at + 1]) & 0x3F));
        else text += '?';
        at += bytes;
    }
    return text;
}

}  // namespace

// Ownership is taken at a real server time, so that requests from before
// it can be told apart; without a recent input event, a property change on
// the helper window gives one.
void X11Driver::SetClipboardText(const char* text) {
    connectionUsed = true;
    clipboardText = text != nullptr ? text : "";
    Time at = lastTime != CurrentTime ? lastTime : ServerTime();
    XSetSelectionOwner(display, atoms.clipboard, helper, at);
    clipboardOwned = XGetSelectionOwner(display, atoms.clipboard) == helper;
    clipboardOwnedSince = at;
    if (!clipboardOwned) clipboardText.clear();
}

void X11Driver::LoseClipboard(const XSelectionClearEvent& clear) {
    if (clear.selection != atoms.clipboard || clear.window != helper) return;
    if (clear.time != CurrentTime && clipboardOwnedSince != CurrentTime && clear.time < clipboardOwnedSince) return;
    clipboardOwned = false;
    clipboardText.clear();
}

Time X11Driver::ServerTime() {
    XChangeProperty(display, helper, atoms.transferProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    while (AwaitHelperEvent(PropertyNotify, &event))
        if (event.xproperty.atom == atoms.transferProperty) return event.xproperty.time;
    return CurrentTime;
}

// Only a request made while we own the selection, to the window that owns
// it, gets an answer; any other (a client that writes to whatever window
// and property it names) is refused.
bool X11Driver::OwnsSelectionAt(const XSelectionRequestEvent& request) const {
    if (!clipboardOwned || request.selection != atoms.clipboard || request.owner != helper) return false;
    return request.time == CurrentTime || clipboardOwnedSince == CurrentTime || request.time >= clipboardOwnedSince;
}

int X11Driver::GetClipboardText(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    connectionUsed = true;
    std::string text;
    ::Window owner = XGetSelectionOwner(display, atoms.clipboard);
    if (owner == helper) {
        text = clipboardText;
    } else if (owner != None) {
        Atom type = None;
        XSelectionEvent notify{};
        if (AwaitSelection(atoms.utf8String, &notify) && notify.property != None) ReadTransfer(&text, &type);
        else if (AwaitSelection(XA_STRING, &notify) && notify.property != None && ReadTransfer(&text, &type))
            text = Latin1ToUtf8(text);
    }
    size_t length = Utf8CutBytes(text.data(), text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// Waits for an event of `type` on the helper window, answering requests
// for our own selections meanwhile; false after the timeout.
bool X11Driver::AwaitHelperEvent(int type, XEvent* found) {
    int64_t deadline = NowMilliseconds() + kSelectionTimeout;
    for (;;) {
        if (XCheckTypedWindowEvent(display, helper, type, found)) return true;
        XEvent request;
        while (XCheckTypedEvent(display, SelectionRequest, &request)) AnswerSelectionRequest(request.xselectionrequest);
        int64_t left = deadline - NowMilliseconds();
        if (left <= 0) return false;
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left));
    }
}

bool X11Driver::AwaitSelection(Atom target, XSelectionEvent* notify) {
    XDeleteProperty(display, helper, atoms.transferProperty);
    XConvertSelection(display, atoms.clipboard, target, atoms.transferProperty, helper, lastTime);
    XEvent event;
    if (!AwaitHelperEvent(SelectionNotify, &event)) return false;
    *notify = event.xselection;
    return true;
}

bool X11Driver::AwaitPropertyValue() {
    XEvent event;
    while (AwaitHelperEvent(PropertyNotify, &event))
        if (event.xproperty.atom == atoms.transferProperty && event.xproperty.state == PropertyNewValue) return true;
    return false;
}

// Reads and deletes the transfer property; a large answer comes in pieces
// (INCR), each announced by a new value of the property, the last empty.
bool X11Driver::ReadTransfer(std::string* text, Atom* type) {
    bool incremental = false;
    for (;;) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, helper, atoms.transferProperty, 0, LONG_MAX / 4, True, AnyPropertyType, type,
                               &format, &count, &after, &data) != Success)
            return false;
        bool announcesPieces = *type == atoms.incr;
        if (!announcesPieces && format == 8 && data != nullptr) text->append(reinterpret_cast<char*>(data), count);
        if (data != nullptr) XFree(data);
        if (announcesPieces) incremental = true;
        else if (!incremental || count == 0) return true;
        if (!AwaitPropertyValue()) return false;
    }
}

void X11Driver::AnswerSelectionRequest(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Clients from before ICCCM name no property: the target is used.
    Atom property = request.property != None ? request.property : request.target;
    long limit = XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
    bool fits = static_cast<long>(clipboardText.size()) < limit * 4 - 1024;
    if (OwnsSelectionAt(request) && fits) {
        if (request.target == atoms.targets) {
            Atom offered[] = {atoms.targets, atoms.utf8String, XA_STRING, atoms.text};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 4);
            reply.xselection.property = property;
        } else if (request.target == atoms.utf8String || request.target == atoms.text) {
            XChangeProperty(display, request.requestor, property, atoms.utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(clipboardText.data()),
                            static_cast<int>(clipboardText.size()));
            reply.xselection.property = property;
        } else if (request.target == XA_STRING) {
            std::string latin1 = Utf8ToLatin1(clipboardText);
            XChangeProperty(display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
            reply.xselection.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

}  // namespace platform::x11

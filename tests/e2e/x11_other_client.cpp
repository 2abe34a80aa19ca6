// Another client of the X server, for the end-to-end tests: it does what
// any program on the desktop may do to our windows, and prints what came
// of it on one line.
//
//   x11_other_client configure WINDOW X Y     a made-up ConfigureNotify that claims WINDOW is at X,Y
//   x11_other_client request WINDOW [TIME]    asks every window of WINDOW's program for the CLIPBOARD,
//                                             at server TIME (default: now); prints "refused" or
//                                             "answered TEXT"
//   x11_other_client own                      takes the CLIPBOARD and lets it go again by ending
//   x11_other_client watch SECONDS            prints "created ID X Y WIDTH HEIGHT" for each top-level
//                                             window created meanwhile
//   x11_other_client changes WINDOW SECONDS   reads WINDOW's pixels every millisecond and prints
//                                             "changed MS" (milliseconds since the epoch) each time
//                                             they differ from the last reading
//   x11_other_client bells SECONDS            prints "bell NAME" for each bell rung meanwhile (NAME
//                                             the bell's name, or "-"), flushed at once
//   x11_other_client cursor                   prints "cursor WIDTH HEIGHT XHOT YHOT" of the cursor shown now
//   x11_other_client forgetful-wm SECONDS     a window manager that loses each window's first map
//                                             request and maps the window at the next one; prints
//                                             "managing", then "lost" and "mapped" for each
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: x11_other_client configure WINDOW X Y | request WINDOW [TIME] | own | watch SECONDS | "
                 "changes WINDOW SECONDS | bells SECONDS | cursor | forgetful-wm SECONDS\n");
    return 2;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Window Parse(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

int SendConfigure(Display* display, Window window, int x, int y) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = x;
    event.xconfigure.y = y;
    event.xconfigure.width = attributes.width;
    event.xconfigure.height = attributes.height;
    XSendEvent(display, window, False, StructureNotifyMask, &event);
    XSync(display, False);
    std::printf("sent\n");
    return 0;
}

// A server time: the time of a change to a property of our own window.
Time Now(Display* display, Window window) {
    Atom stamp = XInternAtom(display, "E2E_STAMP", False);
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

bool AwaitNotify(Display* display, Window window, XSelectionEvent* notify) {
    for (int waited = 0; waited < 1000; waited += 20) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            *notify = event.xselection;
            return true;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 20);
    }
    return false;
}

// A request sent straight to a window, as the server would send it to
// the selection's owner; the property is written on our own window.
std::string Request(Display* display, Window own, Window to, Time time) {
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom property = XInternAtom(display, "E2E_STOLEN", False);
    XDeleteProperty(display, own, property);
    XEvent event{};
    event.xselectionrequest.type = SelectionRequest;
    event.xselectionrequest.owner = to;
    event.xselectionrequest.requestor = own;
    event.xselectionrequest.selection = clipboard;
    event.xselectionrequest.target = utf8;
    event.xselectionrequest.property = property;
    event.xselectionrequest.time = time;
    XSendEvent(display, to, False, NoEventMask, &event);
    XSync(display, False);
    XSelectionEvent notify{};
    bool answered = AwaitNotify(display, own, &notify);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, own, property, 0, 4096, True, AnyPropertyType, &type, &format, &count, &after, &data);
    std::string text = data != nullptr ? std::string(reinterpret_cast<char*>(data), count) : std::string();
    if (data != nullptr) XFree(data);
    if (type == None && (!answered || notify.property == None)) return "";
    return "answered " + text;
}

int RequestFromAll(Display* display, Window target, Time time) {
    Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, own, PropertyChangeMask);
    if (time == CurrentTime) time = Now(display, own);
    // The ids of one client share their high bits: the X.Org server gives
    // each client 21 bits of its own.
    constexpr unsigned long mask = 0x1FFFFF;
    unsigned long base = target & ~mask;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count);
    std::string result;
    for (unsigned int i = 0; i < count && result.empty(); ++i)
        if ((children[i] & ~mask) == base) result = Request(display, own, children[i], time);
    if (children != nullptr) XFree(children);
    std::printf("%s\n", result.empty() ? "refused" : result.c_str());
    return 0;
}

int Watch(Display* display, int seconds) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);
    for (int waited = 0; waited < seconds * 1000;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != CreateNotify) continue;
            const XCreateWindowEvent& created = event.xcreatewindow;
            std::printf("created 0x%lx %d %d %d %d\n", created.window, created.x, created.y, created.width,
                        created.height);
            std::fflush(stdout);
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 50);
        waited += 50;
    }
    return 0;
}

// Holds the root's redirection, so every map of a top-level window comes to
// it as a request; the first of each window is dropped, as a window manager
// still starting may drop it.
int ForgetfulWindowManager(Display* display, int seconds) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);
    std::printf("managing\n");
    std::fflush(stdout);
    constexpr int kMostWindows = 64;
    Window lost[kMostWindows] = {};
    int lostCount = 0;
    for (int waited = 0; waited < seconds * 1000;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ConfigureRequest) {
                const XConfigureRequestEvent& asked = event.xconfigurerequest;
                XWindowChanges changes{asked.x,     asked.y,     asked.width, asked.height, asked.border_width,
                                       asked.above, asked.detail};
                XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
                continue;
            }
            if (event.type != MapRequest) continue;
            Window window = event.xmaprequest.window;
            bool seen = false;
            for (int i = 0; i < lostCount; ++i) seen = seen || lost[i] == window;
            if (!seen && lostCount < kMostWindows) {
                lost[lostCount++] = window;
                std::printf("lost\n");
            } else {
                XMapWindow(display, window);
                std::printf("mapped\n");
            }
            std::fflush(stdout);
        }
        XFlush(display);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 50);
        waited += 50;
    }
    return 0;
}

long long RealMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What a user sees change, and when: the server's pixels of the window.
int WatchPixels(Display* display, Window window, int seconds) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    std::vector<char> last;
    long long end = RealMilliseconds() + seconds * 1000LL;
    timespec pause{0, 1000000};
    std::printf("watching\n");
    std::fflush(stdout);
    while (RealMilliseconds() < end) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        long long at = RealMilliseconds();
        if (image == nullptr) return 1;
        std::vector<char> pixels(image->data, image->data + image->bytes_per_line * image->height);
        XDestroyImage(image);
        if (!last.empty() && pixels != last) {
            std::printf("changed %lld\n", at);
            std::fflush(stdout);
        }
        last.swap(pixels);
        nanosleep(&pause, nullptr);
    }
    return 0;
}

int Bells(Display* display, int seconds) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, base = 0;
    if (!XkbQueryExtension(display, nullptr, &base, nullptr, &major, &minor)) return 1;
    XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display, False);
    std::printf("listening\n");
    std::fflush(stdout);
    for (int waited = 0; waited < seconds * 1000;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != base) continue;
            const auto& bell = reinterpret_cast<const XkbBellNotifyEvent&>(event);
            if (bell.xkb_type != XkbBellNotify) continue;
            char* name = bell.name != None ? XGetAtomName(display, bell.name) : nullptr;
            std::printf("bell %s\n", name != nullptr ? name : "-");
            std::fflush(stdout);
            if (name != nullptr) XFree(name);
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 50);
        waited += 50;
    }
    return 0;
}

int Own(Display* display) {
    Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, own, PropertyChangeMask);
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    XSetSelectionOwner(display, clipboard, own, Now(display, own));
    XSync(display, False);
    std::printf("%s\n", XGetSelectionOwner(display, clipboard) == own ? "owned" : "not owned");
    return 0;
}

}  // namespace

// The cursor the server shows where the pointer is, as XFixes tells it.
int PrintCursor(Display* display) {
    int event = 0;
    int error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "x11_other_client: the server has no XFixes\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return 1;
    std::printf("cursor %d %d %d %d\n", image->width, image->height, image->xhot, image->yhot);
    XFree(image);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_other_client: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    std::string command = argv[1];
    int result = -1;
    if (command == "configure" && argc == 5)
        result = SendConfigure(display, Parse(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    else if (command == "request" && (argc == 3 || argc == 4))
        result = RequestFromAll(display, Parse(argv[2]),
                                argc == 4 ? static_cast<Time>(std::strtoul(argv[3], nullptr, 0)) : CurrentTime);
    else if (command == "watch" && argc == 3) result = Watch(display, std::atoi(argv[2]));
    else if (command == "own" && argc == 2) result = Own(display);
    else if (command == "changes" && argc == 4) result = WatchPixels(display, Parse(argv[2]), std::atoi(argv[3]));
    else if (command == "bells" && argc == 3) result = Bells(display, std::atoi(argv[2]));
    else if (command == "cursor" && argc == 2) result = PrintCursor(display);
    else if (command == "forgetful-wm" && argc == 3) result = ForgetfulWindowManager(display, std::atoi(argv[2]));
    std::fflush(stdout);
    XCloseDisplay(display);
    return result >= 0 ? result : Usage();
}

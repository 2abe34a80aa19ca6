// The plainest X clock there is, for bench/plain_x11.sh: Xlib, a core font
// ("fixed"), and each second, at the next whole second, the clock's line
// drawn with XDrawImageString and flushed. "date" draws the line of
// `$M $d, $D $a4, $h2:$n2:$s2`; "format1" that of default format 1,
// `$M3 $d, $D3, $h2:$n2:$s2 - $Kb Kb $Sys%`, its free kilobytes read from
// /proc/meminfo each second as the clock reads them. No toolkit, no
// anti-aliased text, no window system of its own: what a tick costs a
// program that draws text and does nothing else.
//
//   x11_plain_client SECONDS date|format1
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// "MemAvailable:" of /proc/meminfo in kilobytes, read from offset 0 of the
// file kept open; -1 without it.
long FreeKilobytes(int file) {
    char text[4096];
    ssize_t length = pread(file, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = '\0';
    const char* line = std::strstr(text, "MemAvailable:");
    return line != nullptr ? std::strtol(line + 13, nullptr, 10) : -1;
}

int Line(char* out, size_t size, bool format1, int memory) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    if (!format1)
        return std::snprintf(out, size, " %s %d, %s %d, %02d:%02d:%02d ", kMonths[local.tm_mon], local.tm_mday,
                             kDays[local.tm_wday], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return std::snprintf(out, size, " %.3s %d, %.3s, %02d:%02d:%02d - %ld Kb 100%% ", kMonths[local.tm_mon],
                         local.tm_mday, kDays[local.tm_wday], local.tm_hour, local.tm_min, local.tm_sec,
                         FreeKilobytes(memory));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11_plain_client SECONDS date|format1\n");
        return 2;
    }
    int seconds = std::atoi(argv[1]);
    bool format1 = std::strcmp(argv[2], "format1") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, RootWindow(display, screen), 0, 200, 320, 16, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    if (font == nullptr) return 1;
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XSetBackground(display, gc, BlackPixel(display, screen));
    XMapWindow(display, window);
    XFlush(display);

    int memory = format1 ? open("/proc/meminfo", O_RDONLY | O_CLOEXEC) : -1;
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    int64_t end = NowMilliseconds() + static_cast<int64_t>(seconds) * 1000;
    for (int64_t next = (NowMilliseconds() / 1000 + 1) * 1000; next < end; next += 1000) {
        for (int64_t now = NowMilliseconds(); now < next; now = NowMilliseconds()) {
            if (poll(&socket, 1, static_cast<int>(next - now)) > 0) {
                while (XPending(display) > 0) {  // events are read and dropped
                    XEvent event;
                    XNextEvent(display, &event);
                }
            }
        }
        char text[128];
        int length = Line(text, sizeof text, format1, memory);
        XDrawImageString(display, window, gc, 0, font->ascent, text, length);
        XFlush(display);
    }
    XCloseDisplay(display);
    return 0;
}

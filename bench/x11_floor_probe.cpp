// The least an X clock can do each second, for bench/floor_x11.sh: wait on
// the connection until the next whole second, read the time, optionally
// read /proc/meminfo as a free-memory figure does, and send one PutImage of
// WIDTH x HEIGHT pixels whose colour changes every tick, through libxcb as
// a plain client would. No text, no toolkit: what is left is what the
// kernel and the libraries charge for one wake and one present.
//
//   x11_floor_probe SECONDS WIDTH HEIGHT [meminfo]
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Events are read and dropped: the probe answers nothing.
void DrainEvents(xcb_connection_t* connection) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: x11_floor_probe SECONDS WIDTH HEIGHT [meminfo]\n");
        return 2;
    }
    int seconds = std::atoi(argv[1]);
    auto width = static_cast<uint16_t>(std::atoi(argv[2]));
    auto height = static_cast<uint16_t>(std::atoi(argv[3]));
    bool meminfo = argc > 4 && std::strcmp(argv[4], "meminfo") == 0;

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_window_t window = xcb_generate_id(connection);
    uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 300, 200, 20, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    int memory = meminfo ? open("/proc/meminfo", O_RDONLY | O_CLOEXEC) : -1;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (int tick = 0; tick < seconds; ++tick) {
        int64_t now = NowMilliseconds();
        poll(&wait, 1, static_cast<int>(1000 - now % 1000));
        DrainEvents(connection);
        NowMilliseconds();
        if (memory >= 0) {
            char text[4096];
            if (pread(memory, text, sizeof text, 0) <= 0) return 1;
        }
        std::fill(pixels.begin(), pixels.end(), (tick & 1) != 0 ? 0xffff55u : 0x0000aau);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, width, height, 10, 5, 0, screen->root_depth,
                      static_cast<uint32_t>(pixels.size() * 4), reinterpret_cast<const uint8_t*>(pixels.data()));
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    return 0;
}

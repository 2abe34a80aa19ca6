/* Another client of a headless compositor, for the end-to-end tests. It
 * brings a pointer device, which a headless compositor has none of: while
 * it runs, the seat has a pointer, and the lines it reads on standard
 * input move it and press its buttons as a mouse would (the compositor's
 * own cursor commands send no motion while a button is down, so a drag
 * needs a device). It can show a window of one colour too.
 *
 *   size W H       the layout's size, which absolute moves are within
 *   move X Y       to X,Y of the layout
 *   down B, up B   press, release button B (1 left, 2 middle, 3 right)
 *   window RRGGBB  show a window of that colour (it takes the focus)
 *
 * Each line is answered with "ok" once the compositor has taken it ("ok"
 * for a window once it shows); the program says "ready" when the device is
 * there and ends at the end of its input. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client.h"
#include "xdg-shell-client.h"

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;

struct window {
    struct wl_surface* surface;
    struct xdg_surface* xdg_surface;
    struct xdg_toplevel* toplevel;
    uint32_t colour;
    int width, height;
    int shown;
};

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {ping};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t width, int32_t height,
                               struct wl_array* states) {
    (void)toplevel;
    (void)states;
    struct window* window = data;
    if (width > 0 && height > 0) {
        window->width = width;
        window->height = height;
    }
}
static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    (void)data;
    (void)toplevel;
}
static void toplevel_bounds(void* data, struct xdg_toplevel* toplevel, int32_t width, int32_t height) {
    (void)data;
    (void)toplevel;
    (void)width;
    (void)height;
}
static void toplevel_capabilities(void* data, struct xdg_toplevel* toplevel, struct wl_array* capabilities) {
    (void)data;
    (void)toplevel;
    (void)capabilities;
}
static const struct xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close, toplevel_bounds,
                                                               toplevel_capabilities};

/* A buffer of the window's size in its colour, at each configure. */
static void surface_configure(void* data, struct xdg_surface* xdg_surface, uint32_t serial) {
    struct window* window = data;
    xdg_surface_ack_configure(xdg_surface, serial);
    int stride = window->width * 4;
    int size = stride * window->height;
    int fd = memfd_create("wayland-test-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) exit(1);
    uint32_t* pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) exit(1);
    for (int i = 0; i < window->width * window->height; ++i) pixels[i] = 0xFF000000u | window->colour;
    munmap(pixels, (size_t)size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, window->width, window->height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(window->surface, buffer, 0, 0);
    wl_surface_damage(window->surface, 0, 0, window->width, window->height);
    wl_surface_commit(window->surface);
    window->shown = 1;
}
static const struct xdg_surface_listener surface_listener = {surface_configure};

static int show_window(struct wl_display* display, struct window* window, uint32_t colour) {
    if (compositor == NULL || shm == NULL || wm_base == NULL) return 0;
    window->colour = colour;
    window->width = 320;
    window->height = 240;
    window->surface = wl_compositor_create_surface(compositor);
    window->xdg_surface = xdg_wm_base_get_xdg_surface(wm_base, window->surface);
    xdg_surface_add_listener(window->xdg_surface, &surface_listener, window);
    window->toplevel = xdg_surface_get_toplevel(window->xdg_surface);
    xdg_toplevel_add_listener(window->toplevel, &toplevel_listener, window);
    xdg_toplevel_set_title(window->toplevel, "wayland test window");
    wl_surface_commit(window->surface);
    while (!window->shown)
        if (wl_display_dispatch(display) < 0) return 0;
    return wl_display_roundtrip(display) >= 0;
}

static uint32_t now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static uint32_t button_code(unsigned button) {
    static const uint32_t codes[] = {0x110, 0x112, 0x111}; /* BTN_LEFT, BTN_MIDDLE, BTN_RIGHT */
    return button >= 1 && button <= 3 ? codes[button - 1] : 0x110;
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "wayland_test_client: cannot connect to the compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (manager == NULL) {
        fprintf(stderr, "wayland_test_client: the compositor offers no virtual pointers\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, NULL);
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ready\n");
    fflush(stdout);
    unsigned width = 1024, height = 768;
    struct window window = {0};
    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        unsigned a = 0, b = 0;
        if (sscanf(line, "size %u %u", &a, &b) == 2 && a > 0 && b > 0) {
            width = a;
            height = b;
        } else if (sscanf(line, "move %u %u", &a, &b) == 2) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), a, b, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "down %u", &a) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(a), WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "up %u", &a) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(a), WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "window %x", &a) == 1 && window.surface == NULL) {
            if (!show_window(display, &window, a)) {
                fprintf(stderr, "wayland_test_client: cannot show a window\n");
                return 1;
            }
        } else {
            fprintf(stderr, "wayland_test_client: what is %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("ok\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}

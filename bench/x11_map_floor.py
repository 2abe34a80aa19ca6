#!/usr/bin/env python3
"""What a window manager alone takes to show a window, for bench/first_dialog_x11.sh.

A plain Xlib window of the setup dialog's size, with a name and nothing else,
is mapped RUNS times on $DISPLAY; each time the milliseconds from the map
request to its first Expose are taken (under a window manager: its reparent,
its frame and its map). Prints the median and the range: the part of the
first dialog's time that no client can save.
Usage: x11_map_floor.py [RUNS]
"""
import ctypes
import statistics
import sys
import time

EXPOSE, MAP_NOTIFY = 12, 19
EXPOSURE_MASK, STRUCTURE_NOTIFY_MASK = 1 << 15, 1 << 17


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    for name in ("XMapWindow", "XDestroyWindow"):
        getattr(xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("x11_map_floor: cannot open display")
    root = xlib.XDefaultRootWindow(display)
    event = (ctypes.c_long * 24)()
    times = []
    for _ in range(runs):
        window = xlib.XCreateSimpleWindow(display, root, 100, 100, 350, 267, 0, 0, 0xFFFFFF)
        xlib.XStoreName(display, window, b"Map floor")
        xlib.XSelectInput(display, window, EXPOSURE_MASK | STRUCTURE_NOTIFY_MASK)
        asked = time.monotonic()
        xlib.XMapWindow(display, window)
        xlib.XFlush(display)
        while True:
            xlib.XNextEvent(display, event)
            if ctypes.c_int.from_buffer(event).value == EXPOSE:
                times.append((time.monotonic() - asked) * 1000)
                break
        xlib.XDestroyWindow(display, window)
        xlib.XFlush(display)
        time.sleep(0.3)
    print(f"map to expose {statistics.median(times):.1f} ms (from {min(times):.1f} to {max(times):.1f})")


if __name__ == "__main__":
    main()

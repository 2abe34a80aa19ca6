#!/usr/bin/env python3
"""Time from starting a program to its first frame on screen, for bench/x11_idle.sh.

Starts COMMAND on $DISPLAY (whose root must be black: Xvfb -br) and reads the
screen through Xlib every millisecond until a pixel of the region X,Y,W,H is
not black, which is the program's first painted frame (its window has no
background the server would paint). Prints the milliseconds, then ends the
program. Usage: x11_first_frame.py X Y W H COMMAND...
"""
import ctypes
import subprocess
import sys
import time


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def main():
    x, y, width, height = (int(value) for value in sys.argv[1:5])
    command = sys.argv[5:]
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("x11_first_frame: cannot open display")
    root = xlib.XDefaultRootWindow(display)
    start = time.monotonic()
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < 10:
            image = xlib.XGetImage(display, root, x, y, width, height, 0xFFFFFFFF, 2)
            pixels = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
            xlib.XFree(image.contents.data)
            xlib.XFree(image)
            if any(pixels[i] or pixels[i + 1] or pixels[i + 2] for i in range(0, len(pixels), 4)):
                print(f"{(time.monotonic() - start) * 1000:.1f}")
                return
            time.sleep(0.001)
        sys.exit("x11_first_frame: nothing appeared within 10 s")
    finally:
        program.terminate()
        program.wait(timeout=5)


if __name__ == "__main__":
    main()

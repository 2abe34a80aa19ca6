#!/usr/bin/env python3
"""Time from a double click on the clock to its setup dialog painted in full, for bench/first_dialog_x11.sh.

Starts COMMAND on $DISPLAY (no window manager, black root: Xvfb -br), waits
for the clock (the window named "KEZ-Time") and WARM seconds more, then
double-clicks it through XTest as a user's hand would (press, release, 120 ms,
press, release; CLICK_GAP sets the 120 ms in seconds). A first start only finds where the dialog opens; in a second
start of COMMAND that rectangle of the screen is read back through Xlib from
the second press on, every half millisecond, and the dialog is painted in
full at the last change seen before 400 ms pass without one. The program
then gets Escape (the dialog closes) and a second double click, measured the
same way. Prints "first MS, later MS", counted from the second press.
Usage: x11_first_dialog.py WARM COMMAND...
"""
import ctypes
import os
import subprocess
import sys
import time


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def xdotool(*arguments):
    result = subprocess.run(("xdotool",) + arguments, capture_output=True, text=True, check=False)
    return result.stdout.split()


def geometry(window):
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window))
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def wait_for_window(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--name", name)
        if found:
            return found[0]
        time.sleep(0.001)
    sys.exit(f"x11_first_dialog: no window {name} within {seconds} s")


class Screen:
    def __init__(self):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.xlib.XFlush.argtypes = [ctypes.c_void_p]
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.xlib.XOpenDisplay(None)
        if not self.display:
            sys.exit("x11_first_dialog: cannot open display")
        self.root = self.xlib.XDefaultRootWindow(self.display)

    def pixels(self, x, y, width, height):
        image = self.xlib.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        self.xlib.XFree(image.contents.data)
        self.xlib.XFree(image)
        return data

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.xlib.XFlush(self.display)

    def double_click(self, x, y):
        """Returns the time of the second press."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xlib.XFlush(self.display)
        time.sleep(0.6)  # no double click with an earlier press
        self.button(True)
        self.button(False)
        time.sleep(float(os.environ.get("CLICK_GAP", "0.12")))
        pressed = time.monotonic()
        self.button(True)
        self.button(False)
        return pressed

    def escape(self):
        code = self.xlib.XKeysymToKeycode(self.display, 0xFF1B)
        for down in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
        self.xlib.XFlush(self.display)


def painted_after(screen, pressed, rectangle):
    """Milliseconds from `pressed` to the last change of `rectangle`."""
    before = screen.pixels(*rectangle)
    last, changed = before, None
    while changed is None or time.monotonic() - changed < 0.4:
        if time.monotonic() - pressed > 10:
            sys.exit("x11_first_dialog: no dialog within 10 s")
        now = screen.pixels(*rectangle)
        if now != last:
            last, changed = now, time.monotonic()
        time.sleep(0.0005)
    return (changed - pressed) * 1000


def run(command, warm, rectangle=None):
    """Opens the setup dialog twice; its rectangle, or with one the times."""
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        screen = Screen()
        clock = wait_for_window("^KEZ-Time$", 10)
        time.sleep(warm)
        x, y, width, height = geometry(clock)
        if rectangle is None:
            screen.double_click(x + width // 2, y + height // 2)
            found = geometry(wait_for_window("^KEZ Time Setup", 10))
            screen.escape()
            return found
        times = []
        for _ in range(2):
            pressed = screen.double_click(x + width // 2, y + height // 2)
            times.append(painted_after(screen, pressed, rectangle))
            screen.escape()
            time.sleep(0.5)
        return times
    finally:
        program.terminate()
        program.wait(timeout=5)


def main():
    warm = float(sys.argv[1])
    command = sys.argv[2:]
    # A first start finds where the dialog opens; the second is measured.
    rectangle = run(command, 0.5)
    first, later = run(command, warm, rectangle)
    print(f"first {first:.1f}, later {later:.1f}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""End-to-end tests of the X11 display on a real X server.

Starts Xvfb on a free display of its own choosing (no TCP), optionally openbox as
window manager, then the test window program, and works it as a user would
with xdotool: real pointer and key events. Every process started here is
killed at the end, and every wait is bounded. Screenshots (xwd, converted
to PNG here) go to the artifacts folder.

Exit codes: 0 all passed, 1 a check failed, 77 Xvfb or xdotool missing.
"""
import argparse
import glob
import os
import queue
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
TITLE = "KEZ-Time Test"
BOX_TITLE = "KEZ-Time Box"
BACKGROUND = (0, 0, 170)
TEXT = (255, 255, 85)
WIDTH = 240
CLIPBOARD_TEXT = "Zeit ü 09:05"
VK_DELETE, VK_F1, VK_F2 = 0x2E, 0x70, 0x71


# Window managers of desktops, each under a session bus of its own.
DESKTOP_WINDOW_MANAGERS = {
    "kwin": ["kwin_x11", "--replace"],
    "mutter": ["mutter", "--x11", "--replace"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],  # its settings daemon comes on the bus
}


class Failure(Exception):
    pass


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


# --- screenshots -----------------------------------------------------------

def read_xwd(path, colormap_out=None):
    """Pixels of a ZPixmap xwd file of any depth as rows of (r, g, b): by
    the colour map for a mapped or DirectColor visual, by the masks for
    TrueColor. The colours of the map go to colormap_out, if given."""
    with open(path, "rb") as file:
        data = file.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line, visual_class = fields[7], fields[11], fields[12], fields[13]
    masks, colors = fields[14:17], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (8, 16, 24, 32):
        raise Failure(f"unexpected xwd format {pixmap_format}, {bits_per_pixel} bits")
    colormap = {}
    entries = []  # in order: a DirectColor map's entry i holds cell i of each channel
    for i in range(colors):
        pixel, red, green, blue = struct.unpack(">IHHH", data[header_size + i * 12:header_size + i * 12 + 10])
        colormap[pixel] = (red >> 8, green >> 8, blue >> 8)
        entries.append(colormap[pixel])
    if colormap_out is not None:
        colormap_out.update(colormap)
    start = header_size + colors * 12
    order = "<" if byte_order == 0 else ">"
    code = {8: "B", 16: "H", 24: "3s", 32: "I"}[bits_per_pixel]
    decode = pixel_decoder(visual_class, masks, colormap, entries)
    cache = {}
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * bits_per_pixel // 8]
        row = []
        for word in struct.unpack(f"{order}{width}{code}" if code != "3s" else "3s" * width, line):
            if code == "3s":
                word = int.from_bytes(word, "little" if byte_order == 0 else "big")
            if word not in cache:
                cache[word] = decode(word)
            row.append(cache[word])
        rows.append(row)
    return rows


def mask_shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift, mask


def pixel_decoder(visual_class, masks, colormap, entries):
    channels = [mask_shift(mask) for mask in masks]
    if visual_class == 4:  # TrueColor
        return lambda word: tuple(((word >> shift) & top) * 255 // top for shift, top in channels)
    if visual_class == 5:  # DirectColor: each channel through its own ramp
        return lambda word: tuple(entries[(word >> shift) & top][i] if ((word >> shift) & top) < len(entries) else 0
                                  for i, (shift, top) in enumerate(channels))
    return lambda word: colormap.get(word, (0, 0, 0))


def write_png(rows, path):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n")
        file.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        file.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        file.write(chunk(b"IEND", b""))


# --- the X session -----------------------------------------------------------

class Session:
    def __init__(self, artifacts):
        self.processes = []
        self.display = None
        self.artifacts = artifacts
        self.environment = dict(os.environ)
        # The server that takes the pointer and keys and shows the screen:
        # the clients' own, except under weston, whose XWayland server gets
        # them through the compositor from the server weston shows itself on.
        self.input_environment = self.environment

    def spawn(self, command, extra_environment=None, **options):
        environment = dict(self.environment, **(extra_environment or {}))
        process = subprocess.Popen(command, env=environment, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def run(self, *command, timeout=10):
        result = subprocess.run(command, env=self.environment, capture_output=True, text=True, timeout=timeout)
        return result.stdout

    def input(self, *command, timeout=10):
        """A command that works the pointer or the keyboard (xdotool)."""
        result = subprocess.run(command, env=self.input_environment, capture_output=True, text=True, timeout=timeout)
        return result.stdout

    def start_server(self, depth=24, options=()):
        """Xvfb on a display it picks itself (-displayfd), so servers started
        at once by other runs never race for a number; the number it writes
        says it accepts connections."""
        read_end, write_end = os.pipe()
        server = self.spawn(["Xvfb", "-screen", "0", f"1024x768x{depth}", *options, "-nolisten", "tcp", "-br",
                             "-displayfd", str(write_end)], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = self._read_ready(read_end, server)
        os.close(read_end)
        if not number:
            raise Failure(f"Xvfb at depth {depth} {' '.join(options)} did not start")
        self.display = f":{number}"
        self.environment["DISPLAY"] = self.display

    @staticmethod
    def _read_ready(read_end, server):
        deadline = time.monotonic() + 20
        text = b""
        while time.monotonic() < deadline and not text.endswith(b"\n"):
            if server.poll() is not None:
                return None
            readable, _, _ = select.select([read_end], [], [], 0.1)
            if readable:
                chunk = os.read(read_end, 64)
                if not chunk:
                    return None
                text += chunk
        return text.decode().strip() or None

    def start_window_manager(self, name="openbox"):
        """openbox, xfwm4, kwin, mutter, or i3 with every window floating (as
        a clock is kept). The desktop ones get a session bus and settings
        folders of their own, so that runs side by side do not share them."""
        log = open(os.path.join(self.artifacts, f"{name}.log"), "w")
        if name == "i3":
            config = os.path.join(self.artifacts, "i3.config")
            with open(config, "w") as file:
                file.write("# i3 config file (v4)\nfont pango:DejaVu Sans 8\nfor_window [class=\".*\"] floating enable\n")
            command = ["i3", "-c", config]
        elif name in DESKTOP_WINDOW_MANAGERS:
            self._own_desktop_folders()
            if name == "kwin":
                self.environment["KWIN_COMPOSE"] = "N"  # no compositing: no software GL on Xvfb, at every frame
            command = ["dbus-run-session", "--", *DESKTOP_WINDOW_MANAGERS[name]]
        else:
            command = ["openbox", "--sm-disable"]
        self.spawn(command, stdout=log, stderr=log)
        wait_until(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), 20,
                   f"{name} to manage the screen")

    def _own_desktop_folders(self):
        for variable, folder in (("XDG_RUNTIME_DIR", "runtime"), ("XDG_CONFIG_HOME", "config"),
                                 ("XDG_CACHE_HOME", "cache"), ("XDG_DATA_HOME", "data")):
            path = os.path.abspath(os.path.join(self.artifacts, folder))
            os.makedirs(path, mode=0o700, exist_ok=True)
            os.chmod(path, 0o700)
            self.environment[variable] = path

    def start_weston(self):
        """weston on an Xvfb server of its own (its X11 back end, which gives
        it a seat: the headless one has none, and its XWayland server fails
        at the first pointer request), with XWayland for the X clients. The
        pointer and keys go to the Xvfb server, through weston to XWayland;
        the clients and the queries connect to XWayland."""
        self.start_server()
        outer = dict(self.environment)
        self._own_desktop_folders()
        config = os.path.join(self.artifacts, "weston.ini")
        with open(config, "w") as file:
            file.write("[core]\nxwayland=true\n[shell]\npanel-position=none\nlocking=false\n"
                       "background-color=0xff404040\n")
        log_path = os.path.join(self.artifacts, "weston.log")
        log = open(log_path, "w")
        self.spawn(["weston", f"--config={os.path.abspath(config)}", "--backend=x11-backend.so", "--use-pixman",
                    "--width=1024", "--height=768", f"--socket=wayland-devezar-{os.getpid()}-{id(self)}"],
                   stdout=log, stderr=log)

        def xwayland():
            with open(log_path) as file:
                found = re.search(r"xserver listening on display (:\d+)", file.read())
            return found.group(1) if found else None
        self.display = wait_until(xwayland, 20, "weston's XWayland server")
        self.environment["DISPLAY"] = self.display
        self.nested_compositor_ready(outer, 20, "weston's window manager")

    def nested_compositor_ready(self, outer, timeout, manager):
        """Input goes to the outer server (outer: its environment) once the
        compositor's window manager manages XWayland's screen. A nested
        compositor follows the outer pointer by its moves: pushed into the
        corner, the two pointers are at one place from then on."""
        self.input_environment = outer
        wait_until(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), timeout,
                   f"{manager} to manage XWayland's screen")
        for x, y in ((1023, 767), (0, 0)):
            self.input("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.1)

    def find_window(self, title, timeout=20):
        """The window once it is shown and has stopped moving: a window
        manager may place a new window, and the program then puts it back
        where it asked to be; a click before that lands beside it. A window
        that goes meanwhile (the clock makes its window again where a window
        manager framed it) is looked for again."""
        def search():
            found = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").split()
            return found[0] if found else None
        window = [wait_until(search, timeout, f"a window titled {title!r}")]
        last = [None]

        def settled():
            info = self.run("xwininfo", "-id", window[0])
            if "IsViewable" not in info:
                last[0] = None
                window[0] = search() or window[0]
                return False
            shape = self.geometry(window[0])
            steady = shape == last[0]
            last[0] = shape
            if not steady:
                time.sleep(0.15)
            return steady
        wait_until(settled, timeout, f"the window titled {title!r} shown and still")
        return window[0]

    def geometry(self, window):
        info = {}
        for line in self.run("xwininfo", "-id", window).splitlines():
            if ":" in line:
                key, value = line.split(":", 1)
                info[key.strip()] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def drag(self, start, steps, step_x, step_y):
        """A press at start, moves by (step_x, step_y) each step, a release."""
        self.input("xdotool", "mousemove", str(start[0]), str(start[1]))
        time.sleep(0.6)  # no double click with an earlier press
        self.input("xdotool", "mousedown", "1")
        time.sleep(0.3)
        for step in range(1, steps + 1):
            self.input("xdotool", "mousemove", str(start[0] + step_x * step), str(start[1] + step_y * step))
            time.sleep(0.2)
        time.sleep(0.5)  # a window manager that carries out the move has caught up with the pointer
        self.input("xdotool", "mouseup", "1")

    def screenshot(self, name, colormap_out=None):
        path = os.path.join(self.artifacts, name)
        self.input("xwd", "-root", "-silent", "-out", path + ".xwd", timeout=20)
        rows = read_xwd(path + ".xwd", colormap_out)
        write_png(rows, path + ".png")
        os.remove(path + ".xwd")
        return rows

    def close(self):
        """Every process started here, with what it started: a session bus
        can end before the window manager under it (xfwm4 stays on)."""
        for process in reversed(self.processes):
            if process.poll() is not None:
                continue
            try:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
            try:  # the group outlives its leader while any of it is left
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()


class Program:
    """The test window program, with its output lines collected as they come."""

    def __init__(self, session, executable, *arguments):
        self.errors = os.path.join(session.artifacts, f"stderr-{len(session.processes)}.txt")
        with open(self.errors, "w") as errors:
            self.process = session.spawn([executable, "--display-driver", "x11", "--display", session.display,
                                          *arguments], stdout=subprocess.PIPE, stderr=errors, text=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    @classmethod
    def reading(cls, process):
        """A plain reader of the lines of another process (started with
        stdout=PIPE and text=True)."""
        reader = cls.__new__(cls)
        reader.process, reader.errors = process, os.devnull
        reader.lines, reader.seen = queue.Queue(), []
        threading.Thread(target=reader._read, daemon=True).start()
        return reader

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def expect_line(self, wanted, timeout=5):
        deadline = time.monotonic() + timeout
        while True:
            if wanted in self.seen:
                return
            left = deadline - time.monotonic()
            try:
                self.seen.append(self.lines.get(timeout=max(left, 0.01)))
            except queue.Empty:
                if left <= 0:
                    raise Failure(f"the program did not print {wanted!r}; it printed {self.seen}")

    def state(self):
        code = self.process.poll()
        with open(self.errors) as errors:
            text = errors.read().strip()
        return ("running" if code is None else f"ended with exit code {code}") + (f"; stderr: {text}" if text else "")

    def drain(self):
        while not self.lines.empty():
            self.seen.append(self.lines.get())
        return self.seen


# --- the checks ---------------------------------------------------------------

def count_colour(rows, box, colour):
    left, top, right, bottom = box
    return sum(1 for y in range(max(top, 0), min(bottom, len(rows)))
               for x in range(max(left, 0), min(right, len(rows[0]))) if rows[y][x] == colour)


def check_mapped_where_asked(session, window, at):
    x, y, width, _ = session.geometry(window)
    if (x, y, width) != (at[0], at[1], WIDTH):
        raise Failure(f"window at {x},{y} width {width}; asked for {at[0]},{at[1]} width {WIDTH}")


def check_screenshot(session, window, name):
    x, y, width, height = session.geometry(window)
    rows = wait_until(lambda: (lambda shot: shot if count_colour(shot, (x, y, x + width, y + height), TEXT) else None)(
        session.screenshot(name)), 5, "the caption's text on screen")
    background = count_colour(rows, (x, y, x + width, y + height), BACKGROUND)
    if background < width * height // 2:
        raise Failure(f"only {background} of {width * height} pixels of the window have its caption colour")
    if rows[y + height // 2][x + width - 3] != BACKGROUND:
        raise Failure(f"the caption's right end shows {rows[y + height // 2][x + width - 3]}")
    outside = count_colour(rows, (x + width + 2, y, x + width + 60, y + height), BACKGROUND)
    if outside:
        raise Failure(f"{outside} pixels of caption colour right of the window")


def check_part_presented(session, program, window):
    """A part painted alone (F7: a mark in the caption, green, then red)
    reaches the screen where it was painted, and nothing else of the window
    changes: a present of a few rows sends those rows at their place, with
    their own pixels, every time."""
    click_caption(session, window)
    x, y, width, height = session.geometry(window)
    before = session.screenshot("before-mark")
    mark = (x + 200, y + 3, x + 230, y + 9)
    for count, colour in ((1, (0, 170, 0)), (2, (170, 0, 0))):
        session.run("xdotool", "key", "F7")
        program.expect_line(f"marked {count}")
        area = (mark[2] - mark[0]) * (mark[3] - mark[1])
        rows = wait_until(lambda: (lambda shot: shot if count_colour(shot, mark, colour) == area else None)(
            session.screenshot(f"mark-{count}")), 5, f"the mark all {colour} on screen")
        changed = [(column, row) for row in range(y, y + height) for column in range(x, x + width)
                   if not (mark[0] <= column < mark[2] and mark[1] <= row < mark[3])
                   and rows[row][column] != before[row][column]]
        if changed:
            raise Failure(f"{len(changed)} pixels outside the mark changed, the first at {changed[0]}")


def check_topmost(session, executable, window, with_manager):
    x, y, width, height = session.geometry(window)
    session.spawn(["xlogo", "-geometry", f"200x80+{x + 100}+{y - 20}"], stdout=subprocess.DEVNULL,
                  stderr=subprocess.DEVNULL)
    session.find_window("xlogo")
    # A normal test window under another xlogo: the control, which shows the
    # check can tell covered from uncovered.
    normal = Program(session, executable, "--normal", "--position", "600,500")
    time.sleep(0.5)
    session.spawn(["xlogo", "-geometry", "200x80+650+480"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    rows = session.screenshot("topmost")
    probe = rows[y + height // 2][x + width - 3]
    if probe != BACKGROUND:
        raise Failure(f"the topmost window is covered by a later window (pixel {probe})")
    covered = rows[500 + height // 2][600 + WIDTH - 3]
    if covered == BACKGROUND:
        raise Failure("a normal window stayed above a later window: the topmost check proves nothing")
    if with_manager and "_NET_WM_STATE_ABOVE" not in session.run("xprop", "-id", window, "_NET_WM_STATE"):
        raise Failure("the window manager does not have the window in its above layer")
    normal.process.terminate()


def check_drag(session, program, window):
    x, y, _, height = session.geometry(window)
    session.drag((x + 200, y + height // 2), 5, 16, 12)
    program.expect_line(f"moved {x + 80} {y + 60}")
    wait_until(lambda: session.geometry(window)[:2] == (x + 80, y + 60), 3, "the window at its new place")


def check_made_up_configure(session, program, other_client, window):
    """Any client may send a ConfigureNotify that claims anything. After a
    click, so that the window is past the window manager's placing, when
    a change of place counts as a move."""
    click_caption(session, window)
    x, y, _, _ = session.geometry(window)
    program.drain()
    session.run(other_client, "configure", window, str(x + 300), str(y + 200))
    time.sleep(1.0)
    moved = [line for line in program.drain() if line.startswith("moved")]
    if moved:
        raise Failure(f"a made-up configure event moved the window: {moved}")
    if session.geometry(window)[:2] != (x, y):
        raise Failure(f"the window left {x},{y} for {session.geometry(window)[:2]}")


def check_cursor_over_window(session, other_client, window):
    """The window's own cursor (a crosshair) shows once the pointer comes
    over it, though it is made only then."""
    x, y, width, height = session.geometry(window)
    session.input("xdotool", "mousemove", str(x + width + 40), str(y + height + 40))
    outside = session.run(other_client, "cursor").strip()
    session.input("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    wait_until(lambda: session.run(other_client, "cursor").strip() not in ("", outside), 3,
               f"a cursor of its own over the window (outside it: {outside})")
    session.input("xdotool", "mousemove", str(x + width + 40), str(y + height + 40))
    wait_until(lambda: session.run(other_client, "cursor").strip() == outside, 3, "the cursor outside it again")


def check_lost_map_asked_again(window_program, other_client, artifacts):
    """A window manager still starting may lose a window's request to be
    shown (openbox now and then): the window asks again, and is shown."""
    session = Session(os.path.join(artifacts, "lost-map"))
    os.makedirs(session.artifacts, exist_ok=True)
    try:
        session.start_server()
        manager = Program.reading(session.spawn([other_client, "forgetful-wm", "30"], stdout=subprocess.PIPE,
                                                stderr=subprocess.DEVNULL, text=True))
        manager.expect_line("managing")
        Program(session, window_program, "--position", "200,150")
        manager.expect_line("lost", timeout=10)
        manager.expect_line("mapped", timeout=10)
        session.find_window(TITLE, timeout=10)
    finally:
        session.close()


def check_clipboard_refused(session, other_client, window, owning):
    """A CLIPBOARD request sent straight to our windows is answered only
    while we own the selection, and only for a time since we took it."""
    answered = f"answered {CLIPBOARD_TEXT}"
    if not owning:
        result = session.run(other_client, "request", window).strip()
        if result != "refused":
            raise Failure(f"a request before it took the selection: {result!r}")
        return
    cases = [("now", (), answered), ("before we took it", ("1",), "refused")]
    for name, time_argument, wanted in cases:
        result = session.run(other_client, "request", window, *time_argument).strip()
        if result != wanted:
            raise Failure(f"a request {name}: {result!r}, not {wanted!r}")
    if session.run(other_client, "own").strip() != "owned":
        raise Failure("the other client could not take the selection")
    time.sleep(0.3)
    result = session.run(other_client, "request", window).strip()
    if result != "refused":
        raise Failure(f"a request after another client took the selection: {result!r}")


def check_focus_and_keys(session, program, window):
    x, y, width, height = session.geometry(window)
    session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.6)
    session.run("xdotool", "click", "1")
    wait_until(lambda: session.run("xdotool", "getwindowfocus").strip() == window, 3, "the focus on the window")
    session.run("xdotool", "key", "F1", "F2", "a")
    for code in (VK_F1, VK_F2, ord("A")):
        program.expect_line(f"key {code}")
    program.expect_line(f"char {ord('a')}")
    # A layout's own letters: on the French layout the key of "2" types é.
    session.run("setxkbmap", "fr")
    time.sleep(0.3)
    session.run("xdotool", "key", "eacute")
    program.expect_line(f"char {ord('é')}")
    session.run("setxkbmap", "us")


def check_message_box(session, program, window, with_manager):
    session.run("xdotool", "key", "F3")
    box = session.find_window(BOX_TITLE)
    wanted = [f"window id # {int(window):#x}", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_MODAL"]
    if with_manager:
        wanted.append("_NET_FRAME_EXTENTS(CARDINAL) =")  # the window manager's frame is around it

    def properties():
        text = session.run("xprop", "-id", box, "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                           "_NET_FRAME_EXTENTS")
        return text if all(item in text for item in wanted) else None
    try:
        wait_until(properties, 5, "the message box's properties")
    except Failure:
        raise Failure(f"the message box lacks one of {wanted}: {properties() or session.run('xprop', '-id', box)}")
    if with_manager:
        session.run("xdotool", "key", "alt+F4")  # openbox's close: WM_DELETE_WINDOW
    else:
        session.run("xdotool", "key", "Return")
    wait_until(lambda: not session.run("xdotool", "search", "--name", f"^{BOX_TITLE}$").split(), 5,
               "the message box to close")


ALARM_TITLE = "KEZ Time"
DIALOG_CAPTION = (0, 0, 128)  # the window layer's active caption


def open_alarm_box(session, window):
    click_caption(session, window)
    session.run("xdotool", "key", "F6")
    return session.find_window(ALARM_TITLE)


def text_width(text, pixels):
    """The width of text in a bold sans face, as window managers draw titles."""
    result = subprocess.run(["convert", "-font", "DejaVu-Sans-Bold", "-pointsize", str(pixels * 72 // 96 + 1),
                             f"label:{text}", "-format", "%w", "info:"], capture_output=True, text=True, timeout=10)
    return int(result.stdout)


def check_box_frame_by_manager(session, box):
    """The box asks for move and close only and gets no maximise; its
    caption fits beside the frame's buttons: a 13-pixel bold title and
    three buttons as tall as the title bar."""
    def frame():
        text = session.run("xprop", "-id", box, "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS")
        return text if "_NET_WM_ACTION_CLOSE" in text and "_NET_FRAME_EXTENTS(CARDINAL)" in text else None
    text = wait_until(frame, 5, "the window manager's allowed actions and frame")
    motif = [int(value, 0) for value in text.split("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) =")[1].split("\n")[0].split(",")]
    minimise, maximise = 8, 16
    if not motif[0] & 1 or motif[1] & (minimise | maximise):
        raise Failure(f"the box's Motif hints allow minimise or maximise: {motif}")
    if "_NET_WM_ACTION_MAXIMIZE" in text:
        raise Failure(f"the window manager lets the box be maximised: {text}")
    extents = [int(value) for value in text.split("_NET_FRAME_EXTENTS(CARDINAL) =")[1].split("\n")[0].split(",")[:4]]
    width = session.geometry(box)[2] + extents[0] + extents[1]
    needed = text_width(ALARM_TITLE, 13) + 3 * extents[2] + 16
    if width < needed:
        raise Failure(f"the box is {width} pixels wide with its frame; its caption and buttons need {needed}")


def viewable(session, window):
    return "IsViewable" in session.run("xwininfo", "-id", window)


def check_minimised_box_comes_back(session, window, box):
    """Minimised all the same (openbox heeds no hints there, and takes the
    owner with it), the box and its owner are back at once, and a click on
    the owner brings the box forward."""
    session.run("xdotool", "windowminimize", box, timeout=10)
    time.sleep(0.5)
    wait_until(lambda: viewable(session, box) and viewable(session, window), 3,
               "the minimised box and its owner to be shown again")
    check_box_comes_forward(session, window, box)


def check_box_frame_of_our_own(session, box):
    """Without a window manager the box shows our frame and caption, and
    its caption moves it."""
    x, y, width, height = session.geometry(box)
    rows = session.screenshot("box-own-frame")
    caption = count_colour(rows, (x, y, x + width, y + 20), DIALOG_CAPTION)
    if caption < width * 8:
        raise Failure(f"only {caption} pixels of caption colour at the top of the box")
    session.drag((x + width // 2, y + 10), 5, 10, 8)
    wait_until(lambda: session.geometry(box)[:2] == (x + 50, y + 40), 3,
               f"the box moved by its caption to {x + 50},{y + 40} (it is at {session.geometry(box)[:2]})")


def check_box_comes_forward(session, window, box):
    """A click on the window the box keeps disabled gives the box the
    keyboard: Return then closes it."""
    x, y, _, height = session.geometry(window)
    session.run("xdotool", "mousemove", str(x + 10), str(y + height // 2))
    time.sleep(0.6)
    session.run("xdotool", "click", "1")
    try:
        wait_until(lambda: session.run("xdotool", "getwindowfocus").strip() == box, 3, "the focus on the box")
    except Failure:
        raise Failure(f"after a click on its owner the focus is on {session.run('xdotool', 'getwindowfocus').strip()}"
                      f", not the box {box}")
    session.run("xdotool", "key", "Return")
    wait_until(lambda: not session.run("xdotool", "search", "--name", f"^{ALARM_TITLE}$").split(), 5,
               "Return to close the box")


def check_box_takes_focus(session, box):
    """The box opens over the focused window it belongs to: it takes the
    keyboard, whatever a window manager's focus-stealing rules would say."""
    try:
        wait_until(lambda: session.run("xdotool", "getwindowfocus").strip() == box, 3, "the focus on the new box")
    except Failure:
        raise Failure(f"the new box {box} has no focus; {session.run('xdotool', 'getwindowfocus').strip()} has it")


def check_modal_box(session, window, with_manager):
    box = open_alarm_box(session, window)
    try:
        check_box_takes_focus(session, box)
        if with_manager:
            check_box_frame_by_manager(session, box)
            check_minimised_box_comes_back(session, window, box)
        else:
            check_box_frame_of_our_own(session, box)
            check_box_comes_forward(session, window, box)
    finally:  # the later checks need the window enabled again
        if session.run("xdotool", "search", "--name", f"^{ALARM_TITLE}$").split():
            session.run("xdotool", "windowmap", box, "windowfocus", box, "key", "Return", timeout=10)


def click_caption(session, window):
    x, y, width, height = session.geometry(window)
    session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.6)
    session.run("xdotool", "click", "1")
    time.sleep(0.3)


def check_clipboard(session, executable, program, window):
    """One program owns the CLIPBOARD, another reads it through the server."""
    reader = Program(session, executable, "--position", "500,400")
    time.sleep(1.0)
    click_caption(session, window)
    session.run("xdotool", "key", "F4")
    time.sleep(0.3)
    reader_window = [w for w in session.run("xdotool", "search", "--name", f"^{TITLE}$").split() if w != window][0]
    click_caption(session, reader_window)
    session.run("xdotool", "key", "F5")
    reader.expect_line(f"clipboard {CLIPBOARD_TEXT}")
    reader.process.terminate()


def property_bytes(session, window, name):
    """A window property's type and bytes, read as 8-bit hex by xprop."""
    line = session.run("xprop", "-id", window, "-f", name, "8x", name).strip()
    match = re.match(r"^\S+\((\w+)\) = (.*)$", line)
    if not match:
        return None, b""
    return match.group(1), bytes(int(word, 16) for word in match.group(2).split(", "))


def check_titles(session, program, window):
    """_NET_WM_NAME is the title's UTF-8; WM_NAME its Latin-1 bytes (STRING)
    where it fits and compound text where it does not."""
    click_caption(session, window)
    for index, title, kind in ((0, "KEZ-Time Grüße", "STRING"), (1, "KEZ-Time Ж", "COMPOUND_TEXT"),
                               (2, TITLE, "STRING")):
        session.run("xdotool", "key", "F8")
        program.expect_line(f"titled {index}")
        wait_until(lambda: property_bytes(session, window, "_NET_WM_NAME") == ("UTF8_STRING", title.encode()), 3,
                   f"_NET_WM_NAME {title!r}")
        wm_type, wm_bytes = property_bytes(session, window, "WM_NAME")
        if wm_type != kind:
            raise Failure(f"WM_NAME of {title!r} is {wm_type}, not {kind}")
        if kind == "STRING" and wm_bytes != title.encode("latin-1"):
            raise Failure(f"WM_NAME of {title!r} is {wm_bytes!r}")
        if kind == "COMPOUND_TEXT" and (not wm_bytes.startswith(b"KEZ-Time ") or title.encode() in wm_bytes):
            raise Failure(f"WM_NAME of {title!r} is {wm_bytes!r}")


def check_first_keys_compose(session, executable, window):
    """A fresh program's first keys, right after the click that gave it the
    keyboard: the input method opens only once the program is idle, and a
    dead key that comes before still starts its sequence. The program is
    held stopped while the keys are typed, so they are all waiting when it
    goes on, before its input method is open, however busy the machine.
    The dead key is one of the layout's own (US international): xdotool
    types a key the layout lacks by binding it to a spare keycode for a few
    milliseconds, and a program that reads the key after that binding is
    undone finds no dead key there, with any input method."""
    session.run("setxkbmap", "-layout", "us", "-variant", "intl")
    fresh = None
    try:
        fresh = Program(session, executable, "--position", "500,400")

        def others():
            return [w for w in session.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$").split()
                    if w != window]

        wait_until(others, 10, "the second window")
        fresh_window = others()[0]
        time.sleep(1.0)  # placed and painted
        x, y, width, height = session.geometry(fresh_window)
        session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        wait_until(lambda: session.run("xdotool", "getwindowfocus").strip() == fresh_window, 3,
                   "the focus on the second window")
        fresh.process.send_signal(signal.SIGSTOP)
        try:
            session.run("xdotool", "key", "F1", "dead_acute", "e")
        finally:
            fresh.process.send_signal(signal.SIGCONT)
        fresh.expect_line(f"key {VK_F1}")
        fresh.expect_line(f"char {ord('é')}")
    finally:
        if fresh is not None:
            fresh.process.terminate()
        session.run("setxkbmap", "us")


def check_delete_ends(session, program, window):
    click_caption(session, window)
    session.run("xdotool", "key", "Delete")
    program.expect_line(f"key {VK_DELETE}")
    try:
        code = program.process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        raise Failure("the program is still running after Delete")
    if code != 0:
        raise Failure(f"exit code {code} after Delete")


def unheld_display():
    """A display number no server holds: no lock file, no socket file and no
    socket of that name in /proc/net/unix (abstract ones included), looked for
    far above the numbers servers and -displayfd pick."""
    with open("/proc/net/unix") as file:
        sockets = file.read()
    for number in range(40000, 41000):
        socket = f"/tmp/.X11-unix/X{number}"
        if not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(socket) and \
                not re.search(re.escape(socket) + r"\s*$", sockets, re.MULTILINE):
            return f":{number}"
    raise Failure("every display from :40000 to :40999 is held")


def check_no_display(executables):
    display = unheld_display()
    for executable in executables:
        name = os.path.basename(executable)
        result = subprocess.run([executable, "--display-driver", "x11", "--display", display], capture_output=True,
                                text=True, timeout=10)
        wanted = f'{name}: cannot open display "{display}"'
        if result.returncode != 1 or result.stderr.strip() != wanted:
            raise Failure(f"{name} without a display: exit {result.returncode}, stderr {result.stderr!r}")


# --- the runner ------------------------------------------------------------------

FAKETIME_LIBRARY = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)


def faked_time(start):
    """The environment in which a program's clock starts at `start`
    ("YYYY-MM-DD hh:mm:ss") and runs on from there: libfaketime without the
    faketime wrapper, which names a semaphore by its process id, so that one
    left by a killed wrapper stops the next wrapper that gets the same id."""
    return {"LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": f"@{start}"}


def missing_tool(tools, purpose, window_manager="none"):
    """Says which tool (or window manager) a test needs and lacks, as its
    skip line; None when everything is there. "libfaketime" stands for the
    library that faked_time preloads."""
    wanted = list(tools) + ([window_manager] if window_manager != "none" else [])
    for tool in wanted:
        found = FAKETIME_LIBRARY if tool == "libfaketime" else shutil.which(tool)
        if found is None:
            print(f"SKIP: {tool} is not installed; {purpose} needs it")
            return tool
    return None


def settings_folder(text):
    """A fresh settings folder whose devezar.ini holds `text`; the caller
    removes it."""
    folder = tempfile.mkdtemp(prefix="devezar-e2e-")
    with open(os.path.join(folder, "devezar.ini"), "w") as file:
        file.write(text)
    return folder


def start_desktop(session, window_manager):
    """The session's server, with openbox when the test runs under it."""
    session.start_server()
    if window_manager == "openbox":
        session.start_window_manager()


def start_clock(session, program, folder, extra_environment=None):
    """The clock on the session's server with its settings in `folder`: its
    process and its window, shown and painted. What it says goes to a file
    among the artifacts."""
    errors = open(os.path.join(session.artifacts, f"clock-{len(session.processes)}.stderr"), "w")
    with errors:
        process = session.spawn([program, "--display-driver", "x11", "--display", session.display, "--config-dir",
                                 folder], extra_environment, stdout=subprocess.DEVNULL, stderr=errors)
    window = session.find_window("KEZ-Time")
    time.sleep(1.2)  # its first frames painted
    return process, window


def dialog_test_main(name, tools, purpose, scenario):
    """The command line of a dialog's end-to-end script (the program, none
    or openbox, the artifacts folder) and its run, or SKIP when a tool is
    missing."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the devezar binary")
    parser.add_argument("--window-manager", choices=["none", "openbox"], default="none")
    parser.add_argument("--artifacts", default=f"{name}-artifacts")
    arguments = parser.parse_args()
    if missing_tool(tools, purpose, arguments.window_manager):
        return SKIP
    os.makedirs(arguments.artifacts, exist_ok=True)
    return scenario(arguments)


def run_checks(checks):
    passed = failed = 0
    for name, check in checks:
        try:
            check()
            passed += 1
            print(f"PASS {name}", flush=True)
        except Failure as failure:
            failed += 1
            print(f"FAIL {name}: {failure}", flush=True)
        except Exception as error:  # a broken tool is a failure of its check, not the end of the run
            failed += 1
            print(f"FAIL {name}: {type(error).__name__}: {error}", flush=True)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def scenario(arguments):
    session = Session(arguments.artifacts)
    os.makedirs(arguments.artifacts, exist_ok=True)
    with_manager = arguments.window_manager == "openbox"
    program = None
    try:
        session.start_server()
        if with_manager:
            session.start_window_manager()
        at = (200, 150)
        program = Program(session, arguments.window, "--position", f"{at[0]},{at[1]}")
        try:
            window = session.find_window(TITLE, timeout=20)
        except Failure as failure:
            print(f"FAIL start: {failure}; the program {program.state()}")
            return 1
        checks = [
            ("mapped where it asked", lambda: check_mapped_where_asked(session, window, at)),
            ("screenshot shows its pixels", lambda: check_screenshot(session, window, "window")),
            ("a part painted alone is presented in place", lambda: check_part_presented(session, program, window)),
            ("above a normal window when topmost",
             lambda: check_topmost(session, arguments.window, window, with_manager)),
            ("a made-up configure event moves nothing",
             lambda: check_made_up_configure(session, program, arguments.other_client, window)),
            ("its cursor shows over it", lambda: check_cursor_over_window(session, arguments.other_client, window)),
            ("follows a drag of its caption", lambda: check_drag(session, program, window)),
            ("takes the focus on click and keys", lambda: check_focus_and_keys(session, program, window)),
            ("the title as UTF-8 and as Latin-1 or compound text", lambda: check_titles(session, program, window)),
            ("a message box is the window manager's dialog",
             lambda: check_message_box(session, program, window, with_manager)),
            ("a modal box: focused, framed, unminimisable, brought forward by a click on its owner",
             lambda: check_modal_box(session, window, with_manager)),
            ("a clipboard request is refused before it owns the selection",
             lambda: check_clipboard_refused(session, arguments.other_client, window, False)),
            ("a dead key right after the first click composes",
             lambda: check_first_keys_compose(session, arguments.window, window)),
            ("the clipboard carries text between programs",
             lambda: check_clipboard(session, arguments.window, program, window)),
            ("a clipboard request is answered only while it owns the selection",
             lambda: check_clipboard_refused(session, arguments.other_client, window, True)),
            ("Delete ends it with exit code 0", lambda: check_delete_ends(session, program, window)),
        ]
        if not with_manager:
            checks.append(("a map request the window manager lost is made again",
                           lambda: check_lost_map_asked_again(arguments.window, arguments.other_client,
                                                              arguments.artifacts)))
        result = run_checks(checks)
    finally:
        if program is not None:
            print("program output:", " | ".join(program.drain()))
            print("program:", program.state())
        session.close()
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True, help="the test window program")
    parser.add_argument("--program", help="the clock program (for the no-display check)")
    parser.add_argument("--other-client", help="the program that plays another client of the server")
    parser.add_argument("--window-manager", choices=["none", "openbox"], default="none")
    parser.add_argument("--artifacts", default="e2e-artifacts")
    parser.add_argument("--no-display", action="store_true", help="only check a start without a display")
    arguments = parser.parse_args()
    if arguments.no_display:
        executables = [arguments.window] + ([arguments.program] if arguments.program else [])
        return run_checks([("a start without a display fails with one line", lambda: check_no_display(executables))])
    needed = ["Xvfb", "xdotool", "xwininfo", "xprop", "xwd", "xlogo", "setxkbmap"]
    if arguments.window_manager == "openbox":
        needed += ["openbox", "convert"]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: {', '.join(missing)} not installed (apt-get install xvfb xdotool x11-utils x11-apps x11-xkb-utils openbox imagemagick)")
        return SKIP
    return scenario(arguments)


if __name__ == "__main__":
    sys.exit(main())

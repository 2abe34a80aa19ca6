#!/usr/bin/env python3
"""End-to-end tests of the Wayland display under a headless sway.

sway runs headless (pixman, no input devices) in a runtime folder of its
own; it refuses to run as root, so a root run starts it as the user
$DEVEZAR_E2E_USER (devezar-e2e unless set), which CI makes. The clock is
the real devezar binary, started without --display-driver, so that it
chooses the Wayland display itself. The pointer is a real pointer device
of wayland_test_client (whose window also serves as the one that takes the
focus), the keys come from wtype, the pictures from grim.

Exit codes: 0 all passed, 1 a check failed, 77 sway, grim or wtype missing,
no user to run sway as, or sway does not start here (the reason is said).
"""
import argparse
import glob
import json
import os
import pwd
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import SKIP, Failure, count_colour, run_checks, wait_until  # noqa: E402

# xdotool's names of the modifiers that wtype calls otherwise.
WTYPE_MODIFIERS = {"super": "logo", "control": "ctrl"}

POSITION = (200, 150)
RED = (255, 0, 0)
WHITE = (255, 255, 255)
GREEN = (0, 170, 0)
OUTPUT = (1024, 768)
SETUP_TITLE = "KEZ Time Setup - 2.02"
FORMATS_BUTTON = (50, 231)  # the setup dialog's "Formats..." button, in its client area at scale 1
SETTINGS = (
    "[KEZ-Time]\n"
    f"Position={POSITION[0]} {POSITION[1]}\n"
    "Format7=1\n"
    "Text Color=0\n"
    "Back Color=4\n"
    "[Format7]\n"
    "1=$h2:$n2:$s2 devezar\n"
)
TOOLS = ("sway", "swaymsg", "grim", "wtype")


class CannotStart(Exception):
    """The compositor cannot run here; the message says why."""


def sway_user():
    """(uid, gid, home) to run sway as: None for the user we are, unless root."""
    if os.geteuid() != 0:
        return None
    name = os.environ.get("DEVEZAR_E2E_USER", "devezar-e2e")
    try:
        entry = pwd.getpwnam(name)
    except KeyError:
        raise CannotStart(f"sway refuses to run as root, and there is no user {name!r} to run it as "
                          "(CI makes one; set DEVEZAR_E2E_USER to another)")
    return entry.pw_uid, entry.pw_gid, entry.pw_dir


class Sway:
    """A headless sway in a runtime folder of its own; its clients get
    `environment`, which names its socket by its full path."""

    def __init__(self, artifacts, scale=1, xwayland=False):
        self.artifacts = artifacts
        self.scale = scale
        self.xwayland = xwayland
        self.process = None
        self.processes = []
        self.runtime = tempfile.mkdtemp(prefix="devezar-sway-")
        self.environment = {}
        self.x_display = None

    def start(self):
        user = sway_user()
        os.chmod(self.runtime, 0o700)
        if user is not None:
            os.chown(self.runtime, user[0], user[1])
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as file:
            file.write(f"output HEADLESS-1 resolution {OUTPUT[0]}x{OUTPUT[1]} position 0 0 scale {self.scale}\n"
                       f"xwayland {'enable' if self.xwayland else 'disable'}\n"
                       "focus_follows_mouse no\n"
                       # sway marks a window that asks to be activated as urgent
                       # unless told to focus it, as a user's config may.
                       "focus_on_window_activation focus\n")
            if self.xwayland:
                # sway gives its commands the display of its XWayland server,
                # which lets in the clients of sway's user alone: a root run's
                # clients are let in too.
                allow = "xhost +si:localuser:root >/dev/null; " if user is not None else ""
                file.write(f"exec sh -c '{allow}echo \"$DISPLAY\" > {self.runtime}/x-display'\n")
        os.chmod(config, 0o644)
        ipc = os.path.join(self.runtime, "sway.sock")
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": user[2] if user is not None else os.environ.get("HOME", self.runtime),
            "XDG_RUNTIME_DIR": self.runtime,
            "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "SWAYSOCK": ipc,
        }
        log = open(os.path.join(self.artifacts, f"sway-scale{self.scale}.log"), "w")
        owner = {} if user is None else {"user": user[0], "group": user[1], "extra_groups": []}
        self.process = subprocess.Popen(["sway", "-c", config], env=environment, stdout=log, stderr=log,
                                        stdin=subprocess.DEVNULL, start_new_session=True, **owner)
        log.close()

        def sockets():
            if self.process.poll() is not None:
                raise CannotStart(f"sway ended with {self.process.returncode} at its start "
                                  f"(it said {self.last_words()!r})")
            found = [path for path in glob.glob(os.path.join(self.runtime, "wayland-*"))
                     if not path.endswith(".lock")]
            return found[0] if found and os.path.exists(ipc) else None
        try:
            socket = wait_until(sockets, 20, "sway's sockets")
        except Failure as failure:
            raise CannotStart(f"sway does not start here ({failure}; it said {self.last_words()!r})")
        self.environment = {"PATH": environment["PATH"], "HOME": os.environ.get("HOME", self.runtime),
                            "XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": socket, "SWAYSOCK": ipc,
                            "LANG": "C.UTF-8", "TZ": "UTC"}
        wait_until(lambda: self.message("get_outputs", check=False) is not None, 10, "sway's outputs")
        if self.xwayland:
            self.x_display = wait_until(self.xwayland_display, 20, "sway's XWayland server")

    def xwayland_display(self):
        try:
            with open(os.path.join(self.runtime, "x-display")) as file:
                return file.read().strip() or None
        except OSError:
            return None

    def last_words(self, lines=1, whole=False):
        try:
            with open(os.path.join(self.artifacts, f"sway-scale{self.scale}.log"), errors="replace") as file:
                said = [line.strip() for line in file if line.strip()]
        except OSError:
            said = []
        return said[-lines:] if whole else (said[-1] if said else "")

    def message(self, kind, check=True):
        done = subprocess.run(["swaymsg", "-r", "-t", kind], env=self.environment, capture_output=True, text=True,
                              timeout=10)
        if done.returncode != 0:
            if check:
                raise Failure(f"swaymsg -t {kind}: {done.stderr.strip()}")
            return None
        return json.loads(done.stdout)

    def windows(self):
        """(name, app_id, focused, rect) of every window sway shows."""
        found = []

        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("type") in ("con", "floating_con") and (child.get("app_id") or child.get("name")):
                    found.append((child.get("name"), child.get("app_id"), child.get("focused"), child.get("rect")))
                walk(child)
        walk(self.message("get_tree"))
        return found

    def spawn(self, command, **options):
        process = subprocess.Popen(command, env=self.environment, **options)
        self.processes.append(process)
        return process

    def keys(self, *keys):
        """Real key presses through wtype's keyboard, which comes as a new
        device: it waits a moment, so the client has its keyboard first."""
        command = ["wtype", "-s", "400"]
        for key in keys:
            # xdotool's "alt+o": the modifiers held around the key.
            *modifiers, name = key.split("+")
            modifiers = [WTYPE_MODIFIERS.get(modifier.lower(), modifier.lower()) for modifier in modifiers]
            for modifier in modifiers:
                command += ["-M", modifier]
            command += ["-k", name]
            for modifier in reversed(modifiers):
                command += ["-m", modifier]
        subprocess.run(command, env=self.environment, check=True, timeout=10, capture_output=True)

    def screenshot(self, name):
        path = os.path.join(self.artifacts, f"{name}.ppm")
        subprocess.run(["grim", "-t", "ppm", path], env=self.environment, check=True, timeout=10,
                       capture_output=True)
        rows = read_ppm(path)
        png = os.path.join(self.artifacts, f"{name}.png")
        subprocess.run(["grim", png], env=self.environment, timeout=10, capture_output=True)
        os.unlink(path)
        return rows

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure(f"grim wrote no 8-bit PPM picture ({fields})")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:at + width * height * 3]
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


class Pointer:
    """wayland_test_client: a pointer device of the seat, moved and pressed
    by lines on its input, and a window of one colour on demand."""

    def __init__(self, sway, client):
        self.process = sway.spawn([client], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.expect("ready")
        self.say(f"size {OUTPUT[0]} {OUTPUT[1]}")

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def expect(self, wanted, timeout=10):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"the test client did not say {wanted!r} within {timeout} s")
        if line != wanted:
            raise Failure(f"the test client said {line!r}, not {wanted!r}")

    def say(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        self.expect("ok")

    def click(self, x, y, count=1, button=1):
        self.say(f"move {x} {y}")
        time.sleep(0.6)  # no double click with an earlier press
        for _ in range(count):
            self.say(f"down {button}")
            self.say(f"up {button}")
            time.sleep(0.05)

    def drag(self, start, steps, step_x, step_y):
        self.say(f"move {start[0]} {start[1]}")
        time.sleep(0.6)
        self.say("down 1")
        for step in range(1, steps + 1):
            self.say(f"move {start[0] + step * step_x} {start[1] + step * step_y}")
            time.sleep(0.1)
        self.say("up 1")


def clock_box(rows, at, colour=RED):
    """The clock's background box whose top-left corner is at `at`: (width,
    height), or None when that corner is not the box's."""
    x, y = at
    if y >= len(rows) or x >= len(rows[0]) or rows[y][x] != colour:
        return None
    if (x > 0 and rows[y][x - 1] == colour) or (y > 0 and rows[y - 1][x] == colour):
        return None
    width = 0
    while x + width < len(rows[0]) and rows[y][x + width] == colour:
        width += 1
    height = 0
    while y + height < len(rows) and rows[y + height][x] == colour:
        height += 1
    return width, height


def settings_text(folder):
    with open(os.path.join(folder, "devezar.ini")) as file:
        return file.read()


class Clock:
    def __init__(self, sway, program, artifacts, settings=SETTINGS):
        self.folder = tempfile.mkdtemp(prefix="devezar-wayland-e2e-")
        with open(os.path.join(self.folder, "devezar.ini"), "w") as file:
            file.write(settings)
        self.errors = os.path.join(artifacts, "clock.stderr")
        with open(self.errors, "a") as errors:
            # No --display-driver: under a compositor with layer-shell the
            # clock chooses the Wayland display itself.
            self.process = sway.spawn([program, "--config-dir", self.folder], stdout=subprocess.DEVNULL,
                                      stderr=errors)

    def said(self):
        with open(self.errors) as file:
            return file.read().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=5)
        shutil.rmtree(self.folder, ignore_errors=True)


def wait_for_clock(sway, clock, at, name):
    def shown():
        if clock.process.poll() is not None:
            raise Failure(f"the clock ended with {clock.process.returncode}: {clock.said()!r}")
        return clock_box(sway.screenshot(name), at)
    try:
        return wait_until(shown, 10, f"the clock's red box at {at}")
    except Failure as failure:
        raise Failure(f"{failure}; see {name}.png")


def check_stored_place(sway, clock):
    """The clock shows with its top-left corner at the stored place, in its
    colours: red behind white text."""
    width, height = wait_for_clock(sway, clock, POSITION, "stored")
    if width < 60 or height < 12:
        raise Failure(f"the clock is {width} x {height}, too small for its text")
    rows = sway.screenshot("stored")
    box = (POSITION[0], POSITION[1], POSITION[0] + width, POSITION[1] + height)
    if count_colour(rows, box, WHITE) < 30:
        raise Failure("the clock shows no white text on its red; see stored.png")
    if any(app == "devezar" for _, app, _, _ in sway.windows()):
        raise Failure(f"the clock is one of sway's windows, not a layer surface: {sway.windows()}")


def check_above(sway, clock, pointer):
    """A window that takes the focus (sway tiles it over the whole output)
    leaves the clock showing, where a window of the X11 clock would lie
    under it."""
    pointer.say("window 00AA00")
    wait_until(lambda: any(name == "wayland test window" and focused for name, _, focused, _ in sway.windows()), 10,
               "the test window to have the focus")

    def covered_around():
        rows = sway.screenshot("above")
        return rows if count_colour(rows, (20, 300, 120, 400), GREEN) > 9000 else None
    rows = wait_until(covered_around, 10, "the test window over the output")
    if clock_box(rows, POSITION) is None:
        raise Failure("the window that took the focus covers the clock; see above.png")


def check_drag(sway, clock, pointer):
    """A drag of the caption moves the clock with the pointer, and the file
    goes from the stored place to the real one."""
    width, height = wait_for_clock(sway, clock, POSITION, "before-drag")
    pointer.drag((POSITION[0] + 10, POSITION[1] + height // 2), 5, 16, 12)
    wanted = (POSITION[0] + 80, POSITION[1] + 60)
    wait_for_clock(sway, clock, wanted, "dragged")
    real = f"Position={wanted[0]} {wanted[1]}"
    try:
        wait_until(lambda: real in settings_text(clock.folder), 5, f"{real!r} in the settings file")
    except Failure:
        stored = [line for line in settings_text(clock.folder).splitlines() if line.startswith("Position")]
        raise Failure(f"the clock shows at {wanted}; the file says {stored}")
    return wanted, height


def check_setup_dialog(sway, clock, pointer, at, height):
    """A double click opens the setup dialog as a window of sway's (with
    the keyboard), whose buttons take clicks; a click on the clock brings it
    back from behind another window, and Escape closes it."""
    pointer.click(at[0] + 10, at[1] + height // 2, count=2)

    def dialog():
        return [window for window in sway.windows() if window[0] == SETUP_TITLE]
    found = wait_until(dialog, 10, f"the {SETUP_TITLE!r} window after a double click")
    sway.screenshot("setup")
    if found[0][1] != "devezar" or not found[0][2]:
        raise Failure(f"the setup dialog is {found[0]}: not devezar's, or without the focus")
    # A click on its "Formats..." button (where the template puts it in the
    # client area sway shows) opens the formats editor over it: a press on
    # one of our windows goes to that window, wherever sway put it.
    rect = found[0][3]
    pointer.click(rect["x"] + FORMATS_BUTTON[0], rect["y"] + FORMATS_BUTTON[1])

    def editor():
        return [window for window in sway.windows() if window[0] == "Formats"]
    wait_until(editor, 10, "the formats editor after a click on Formats...")
    sway.screenshot("formats")
    sway.keys("Escape")
    wait_until(lambda: not editor(), 10, "Escape to close the formats editor")
    wait_until(lambda: dialog() and dialog()[0][2], 5, "the setup dialog to have the focus again")
    # Another window takes the focus; a click on the clock, which its dialog
    # keeps from input, brings the dialog back with the keyboard.
    pointer.click(900, 700)
    wait_until(lambda: not dialog()[0][2], 5, "the focus to leave the dialog for the other window")
    pointer.click(at[0] + 10, at[1] + height // 2)
    wait_until(lambda: dialog()[0][2], 5, "a click on the clock to give its dialog the focus again")
    sway.keys("Escape")
    wait_until(lambda: not dialog(), 10, "Escape to close the setup dialog")
    if clock.process.poll() is not None:
        raise Failure(f"the clock ended with the dialog ({clock.process.returncode})")


def check_delete(sway, clock, pointer, at, height):
    """A click gives the clock the keyboard; Delete ends it with 0."""
    pointer.click(at[0] + 10, at[1] + height // 2)
    time.sleep(0.3)
    sway.keys("Delete")
    try:
        code = clock.process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        raise Failure("Delete did not end the clock")
    if code != 0:
        raise Failure(f"Delete ended the clock with {code}: {clock.said()!r}")


def check_output_scale(program, artifacts, single_height):
    """On an output of scale 2, and of 1.5 (a fractional one, which
    xdg-output's logical size tells), the factor is the output's: the clock
    is that much taller in the output's pixels, and its stored place stays
    in those pixels."""
    for scale in (2, 1.5):
        sway = Sway(artifacts, scale=scale)
        clock = None
        try:
            sway.start()
            clock = Clock(sway, program, artifacts)
            # sway 1.7 resamples a surface on a fractional output: the
            # box's edges are blended there, so its place may be off by a
            # pixel.
            box = wait_until(lambda: reddish_box(sway.screenshot(f"scale{scale}")), 10, f"the clock at scale {scale}")
            if abs(box[0] - POSITION[0]) > 1 or abs(box[1] - POSITION[1]) > 1:
                raise Failure(f"at scale {scale} the clock is at {box[:2]}, not at the stored {POSITION}")
            height = box[3] - box[1]
            if abs(height - scale * single_height) > 2:
                raise Failure(f"at scale {scale} the clock is {height} pixels tall, at scale 1 {single_height}")
        finally:
            if clock is not None:
                clock.stop()
            sway.close()


def reddish_box(rows):
    """(left, top, right, bottom) of the pixels that are mostly red, or None."""
    found = [(x, y) for y, row in enumerate(rows) for x, (r, g, b) in enumerate(row) if r > 180 and g < 90 and b < 90]
    if len(found) < 100:
        return None
    xs = [x for x, _ in found]
    ys = [y for _, y in found]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


class TestWindow:
    """x11_test_window on the Wayland display: a layer surface like the
    clock's, which reports its keys, characters and clipboard reads."""

    def __init__(self, sway, executable, position):
        self.process = sway.spawn([executable, "--display-driver", "wayland", "--position", f"{position[0]},{position[1]}"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def expect(self, wanted, timeout=10):
        deadline = time.monotonic() + timeout
        said = []
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line == wanted:
                return
            said.append(line)
        raise Failure(f"the test window did not say {wanted!r} (it said {said})")


def check_keys_and_clipboard(sway, pointer, executable):
    """Typed characters arrive as the layout types them (ü too), and a text
    one window copies the other pastes through the compositor."""
    owner = TestWindow(sway, executable, (100, 400))
    reader = TestWindow(sway, executable, (500, 400))
    wait_until(lambda: clock_box(sway.screenshot("test-windows"), (500, 400), (0, 0, 170)), 10, "the test windows")
    pointer.click(110, 405)
    sway.keys("a", "udiaeresis")
    owner.expect("char 97")
    owner.expect(f"char {ord('ü')}")
    sway.keys("F4")
    owner.expect(f"key {0x73}")
    pointer.click(510, 405)
    sway.keys("F5")
    reader.expect("clipboard Zeit ü 09:05")


def scenario(arguments):
    os.makedirs(arguments.artifacts, exist_ok=True)
    sway = Sway(arguments.artifacts)
    try:
        sway.start()
    except CannotStart as reason:
        sway.close()
        print(f"SKIP: {reason}")
        return SKIP
    clock = None
    try:
        pointer = Pointer(sway, arguments.client)
        clock = Clock(sway, arguments.program, arguments.artifacts)
        found = {}

        def stored():
            check_stored_place(sway, clock)
            found["height"] = clock_box(sway.screenshot("stored"), POSITION)[1]

        def drag():
            found["at"], found["height"] = check_drag(sway, clock, pointer)
        checks = [
            ("the clock at the stored place in its colours", stored),
            ("above a window that takes the focus", lambda: check_above(sway, clock, pointer)),
            ("a drag saves the real place", drag),
            ("a double click opens the setup dialog, Escape closes it",
             lambda: check_setup_dialog(sway, clock, pointer, found.get("at", POSITION), found.get("height", 20))),
            ("Delete ends the clock with 0",
             lambda: check_delete(sway, clock, pointer, found.get("at", POSITION), found.get("height", 20))),
            ("output scales 2 and 1.5", lambda: check_output_scale(arguments.program, arguments.artifacts,
                                                                   found.get("height", 20))),
        ]
        if arguments.window is not None:
            checks.insert(-1, ("keys, characters and the clipboard",
                               lambda: check_keys_and_clipboard(sway, pointer, arguments.window)))
        return run_checks(checks)
    finally:
        if clock is not None:
            clock.stop()
        sway.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the devezar binary")
    parser.add_argument("--client", required=True, help="wayland_test_client")
    parser.add_argument("--window", help="x11_test_window, for the keys and the clipboard")
    parser.add_argument("--artifacts", default="wayland-e2e-artifacts")
    arguments = parser.parse_args()
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: {', '.join(missing)} not installed (the Wayland tests need {', '.join(TOOLS)})")
        return SKIP
    return scenario(arguments)


if __name__ == "__main__":
    sys.exit(main())

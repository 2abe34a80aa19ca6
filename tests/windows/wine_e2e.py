#!/usr/bin/env python3
"""End-to-end tests of devezar.exe on the Windows display, under Wine on Xvfb.

A fresh Wine prefix in a temporary folder, Wine's X11 driver told not to
wait for a window manager (none runs), the settings file in the prefix's
application-data folder, and then the program worked as a user would with
xdotool: a double click opens the setup dialog, Escape closes it, the
calendar moves by Windows' frame and closes by its close button, a drag
moves the clock and stores its position, Delete ends it. Uses the session,
screenshot and runner pieces of the X11 tests (tests/e2e/x11_e2e.py).

Exit codes: 0 all passed, 1 a check failed, 77 Wine, Xvfb or xdotool missing.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from x11_e2e import SKIP, Failure, Session, count_colour, missing_tool, run_checks, wait_until  # noqa: E402

CLOCK = "KEZ-Time"
SETUP = "KEZ Time Setup - 2.02"
POSITION = (200, 150)
DRAG = (10, 15, 10)  # steps, and how far each goes across and down
RED = (255, 0, 0)
WHITE = (255, 255, 255)
SETTINGS = (
    "[KEZ-Time]\r\n"
    f"Position={POSITION[0]} {POSITION[1]}\r\n"
    "Format7=1\r\n"
    "Text Color=0\r\n"
    "Back Color=4\r\n"
    "[Format7]\r\n"
    "1=$h2:$n2:$s2 devezar\r\n"
)


class Wine:
    """A prefix of its own, made on first use; its server ends with it."""

    def __init__(self, session, wine):
        self.session = session
        self.wine = wine
        self.prefix = tempfile.mkdtemp(prefix="devezar-wine-e2e.")
        session.environment.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")

    def prepare(self):
        # The first command makes the prefix (some seconds); without a window
        # manager Wine must place and focus its windows itself.
        result = subprocess.run([self.wine, "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                                 "/t", "REG_SZ", "/d", "N", "/f"], env=self.session.environment,
                                capture_output=True, text=True, timeout=180)
        if result.returncode != 0:
            raise Failure(f"wine reg add failed ({result.returncode}): {result.stderr.strip()}")

    def settings_folder(self):
        folders = [folder for folder in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData",
                                                               "Roaming"))
                   if os.sep + "Public" + os.sep not in folder]
        if not folders:
            raise Failure(f"no application-data folder in the prefix {self.prefix}")
        return os.path.join(folders[0], "devezar")

    def close(self):
        subprocess.run([shutil.which("wineserver") or "wineserver", "-k"], env=self.session.environment,
                       capture_output=True, timeout=30)
        shutil.rmtree(self.prefix, ignore_errors=True)


def settings_text(folder):
    with open(os.path.join(folder, "devezar.ini"), encoding="latin-1") as file:
        return file.read()


def stored_position(folder):
    for line in settings_text(folder).splitlines():
        if line.startswith("Position="):
            return line.strip()
    return None


def check_colours(session, window):
    """At its stored place, the stored format in white on red: the whole
    window red but for the text, and enough white for eight digits."""
    x, y, width, height = session.geometry(window)
    if (x, y) != POSITION:
        raise Failure(f"the clock is at {x},{y}, not at the stored {POSITION}")
    if width < 60 or height < 12:
        raise Failure(f"the clock is {width} x {height}, too small for its text")
    rows = session.screenshot("clock")
    box = (x, y, x + width, y + height)
    red, white = count_colour(rows, box, RED), count_colour(rows, box, WHITE)
    if red < width * height // 2 or white < 40 or red + white < width * height * 3 // 4:
        raise Failure(f"the clock shows {red} red and {white} white pixels of {width * height}")


def caption_point(session, window):
    x, y, _, height = session.geometry(window)
    return x + 12, y + height // 2


def check_setup_opens(session, window):
    at = caption_point(session, window)
    session.run("xdotool", "mousemove", str(at[0]), str(at[1]))
    session.run("xdotool", "click", "--repeat", "2", "--delay", "120", "1")
    return session.find_window(SETUP, timeout=15)


def check_escape_closes(session, dialog):
    session.run("xdotool", "windowfocus", "--sync", dialog)
    session.run("xdotool", "key", "Escape")

    def gone():
        return not session.run("xdotool", "search", "--onlyvisible", "--name", f"^{SETUP}$").split()
    wait_until(gone, 10, "the setup dialog to close")


def region(rows, box):
    left, top, right, bottom = box
    return [row[left:right] for row in rows[top:bottom]]


def right_arrow(rows, x, y, width, height):
    """The middle of the scroll bar's right arrow at the calendar's foot:
    left of the frame and of the dialog's face beside it (a dialog widened
    for its caption has its controls in the middle), the arrow's edge."""
    row = rows[y + height - 18]
    face = rows[y + 30][x + width - 8]
    left = x + width - 1
    while left > x and row[left] != face:
        left -= 1
    while left > x and row[left] == face:
        left -= 1
    return left - 7, y + height - 18


def check_calendar_frame(session, window):
    """A dialog in Windows' frame: moved by that frame's caption, it takes
    clicks where it now shows (the scroll bar's right arrow turns the
    month), and the frame's close button closes it."""
    at = caption_point(session, window)
    session.run("xdotool", "mousemove", str(at[0]), str(at[1]))
    session.run("xdotool", "click", "3")
    calendar = session.find_window("Calendar", timeout=15)
    x, y, width, height = session.geometry(calendar)
    steps, step_x, step_y = DRAG
    session.drag((x + width // 2, y + 10), steps, step_x, step_y)
    x, y = x + steps * step_x, y + steps * step_y
    wait_until(lambda: session.geometry(calendar)[:2] == (x, y), 10, f"the calendar at {x},{y}")
    box = (x, y + 25, x + width, y + height - 30)  # the month's title and grid
    rows = session.screenshot("calendar")
    before = region(rows, box)
    arrow = right_arrow(rows, x, y, width, height)
    session.run("xdotool", "mousemove", str(arrow[0]), str(arrow[1]), "click", "1")
    wait_until(lambda: region(session.screenshot("calendar-next"), box) != before, 10,
               "the next month after a click on the scroll bar's arrow")
    session.run("xdotool", "mousemove", str(x + width - 13), str(y + 11), "click", "1")

    def gone():
        return not session.run("xdotool", "search", "--onlyvisible", "--name", "^Calendar$").split()
    wait_until(gone, 10, "the calendar to close by its frame's close button")


def clock_pixels(session, window):
    x, y, width, height = session.geometry(window)
    return region(session.screenshot("dragging"), (x, y, x + width, y + height))


def check_drag(session, window, folder):
    """Windows' move loop carries the clock with the pointer, and the clock
    ticks on meanwhile; at the loop's end the window layer hears the real
    place and the clock saves it."""
    start = caption_point(session, window)
    steps, step_x, step_y = DRAG
    x, y, _, _ = session.geometry(window)
    wanted = (x + steps * step_x, y + steps * step_y)
    session.run("xdotool", "mousemove", str(start[0]), str(start[1]))
    time.sleep(0.6)  # no double click with an earlier press
    session.run("xdotool", "mousedown", "1")
    for step in range(1, steps + 1):
        session.run("xdotool", "mousemove", str(start[0] + step_x * step), str(start[1] + step_y * step))
        time.sleep(0.1)
        if step == steps // 2:
            held = clock_pixels(session, window)
            wait_until(lambda: clock_pixels(session, window) != held, 5,
                       "the clock's next second while the button is held")
    time.sleep(0.3)
    session.run("xdotool", "mouseup", "1")
    wait_until(lambda: session.geometry(window)[:2] == wanted, 10, f"the clock at {wanted}")
    line = f"Position={wanted[0]} {wanted[1]}"
    try:
        wait_until(lambda: stored_position(folder) == line, 10, f"{line} in devezar.ini")
    except Failure:
        raise Failure(f"devezar.ini holds {stored_position(folder)!r}, not {line!r}") from None
    session.screenshot("moved")


def check_delete_ends(session, process, window):
    session.run("xdotool", "windowfocus", "--sync", window)
    session.run("xdotool", "key", "Delete")
    try:
        code = process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("the clock still runs 15 s after Delete") from None
    if code != 0:
        raise Failure(f"the clock ended with exit code {code}")


def scenario(arguments):
    os.makedirs(arguments.artifacts, exist_ok=True)
    session = Session(arguments.artifacts)
    wine = Wine(session, arguments.wine)
    try:
        session.start_server()
        started = time.monotonic()
        wine.prepare()
        print(f"prefix ready in {time.monotonic() - started:.1f} s", flush=True)
        folder = wine.settings_folder()
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "devezar.ini"), "w", encoding="latin-1", newline="") as file:
            file.write(SETTINGS)
        errors = open(os.path.join(arguments.artifacts, "stderr.txt"), "w")
        process = session.spawn([arguments.wine, arguments.program], stdout=errors, stderr=errors)
        try:
            window = session.find_window(CLOCK, timeout=30)
        except Failure as failure:
            print(f"FAIL start: {failure}; the program {'runs' if process.poll() is None else 'ended'}")
            return 1
        dialog = []
        checks = [
            ("shows the stored format in its colours", lambda: check_colours(session, window)),
            ("a double click opens the setup dialog", lambda: dialog.append(check_setup_opens(session, window))),
            ("Escape closes it", lambda: check_escape_closes(session, dialog[0])),
            ("a dialog in Windows' frame moves, takes clicks and closes by it",
             lambda: check_calendar_frame(session, window)),
            ("a drag moves it, ticking, and stores the position", lambda: check_drag(session, window, folder)),
            ("Delete ends it with exit code 0", lambda: check_delete_ends(session, process, window)),
        ]
        return run_checks(checks)
    finally:
        session.close()
        wine.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="devezar.exe")
    parser.add_argument("--wine", default="wine")
    parser.add_argument("--artifacts", default="wine-e2e-artifacts")
    arguments = parser.parse_args()
    if missing_tool(["Xvfb", "xdotool", "xwininfo", "xwd", arguments.wine, "wineserver"], "the Wine end-to-end test"):
        return SKIP
    return scenario(arguments)


if __name__ == "__main__":
    sys.exit(main())

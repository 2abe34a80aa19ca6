#!/usr/bin/env python3
"""The status line as i3bar's block, under i3 on Xvfb.

i3 runs with a bar whose status command is `devezar --follow --json`; the
block shows in the settings' colours, and real clicks on it (xdotool) open
the calendar and the setup dialog near the pointer, while the block goes on
changing every second; a second click brings the open calendar forward
instead of opening another. Uses the session pieces of x11_e2e.py.

Exit codes: 0 all passed, 1 a check failed, 77 a tool is missing.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import SKIP, Failure, Program, Session, count_colour, missing_tool, run_checks, settings_folder, wait_until  # noqa: E402

RED = (255, 0, 0)
WHITE = (255, 255, 255)
BAR_ROWS = 40  # the bar lies at the top, within these rows
SETTINGS = (
    "[KEZ-Time]\n"
    "Format7=1\n"
    "Text Color=0\n"
    "Back Color=4\n"
    "[Format7]\n"
    "1=$h2:$n2:$s2 bar\n"
    "2=$h2:$n2\n"
)


def block_box(rows):
    """The bounding box of the block's red background in the bar, or None."""
    found = [(x, y) for y in range(BAR_ROWS) for x, pixel in enumerate(rows[y]) if pixel == RED]
    if len(found) < 100:
        return None
    xs = [x for x, _ in found]
    ys = [y for _, y in found]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def bar_pixels(session, name):
    rows = session.screenshot(name)
    return rows, block_box(rows)


def windows_titled(session, title):
    return session.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").split()


def active_window(session):
    text = session.run("xprop", "-root", "_NET_ACTIVE_WINDOW")
    return int(text.split()[-1], 16) if "#" in text else 0


def click(session, at, button):
    session.input("xdotool", "mousemove", str(at[0]), str(at[1]))
    time.sleep(0.3)
    session.input("xdotool", "click", str(button))


class Bar:
    def __init__(self, session):
        self.session = session
        self.box = None

    def check_colours(self):
        rows, box = wait_until(lambda: (lambda shot: shot if shot[1] else None)(bar_pixels(self.session, "bar")),
                               20, "the block's red background in the bar")
        self.box = box
        white = count_colour(rows, box, WHITE)
        if white < 20:
            raise Failure(f"the block {box} holds {white} white pixels of text")
        if box[2] - box[0] < 40:
            raise Failure(f"the block {box} is too narrow for its text")

    def centre(self):
        if self.box is None:
            raise Failure("no block was found in the bar")
        return ((self.box[0] + self.box[2]) // 2, (self.box[1] + self.box[3]) // 2)

    def check_left_click_opens_calendar(self):
        at = self.centre()
        click(self.session, at, 1)
        window = self.session.find_window("Calendar")
        x, y, width, _ = self.session.geometry(window)
        if not (y >= self.box[3] and y < self.box[3] + 60):
            raise Failure(f"the calendar's client area begins at y {y}, not just below the bar ({self.box[3]})")
        if not (x <= at[0] <= x + width):
            raise Failure(f"the calendar spans x {x} to {x + width}, not the pointer's {at[0]}")
        self.calendar = window

    def check_lines_go_on(self):
        first = self.session.screenshot("bar-while-open-1")
        time.sleep(2.2)
        second = self.session.screenshot("bar-while-open-2")
        box = self.box
        if [row[box[0]:box[2]] for row in first[box[1]:box[3]]] == \
                [row[box[0]:box[2]] for row in second[box[1]:box[3]]]:
            raise Failure("the block did not change in two seconds while the calendar was open")

    def check_second_click_brings_it_forward(self, other_window):
        self.session.input("xdotool", "windowactivate", "--sync", other_window)
        wait_until(lambda: active_window(self.session) == int(other_window), 5, "the other window to be active")
        click(self.session, self.centre(), 1)
        wait_until(lambda: active_window(self.session) == int(self.calendar), 5,
                   f"the calendar to be active again (active: {active_window(self.session):#x})")
        time.sleep(0.5)
        calendars = windows_titled(self.session, "Calendar")
        if calendars != [self.calendar]:
            raise Failure(f"calendar windows after the second click: {calendars}")

    def check_escape_closes_it(self):
        self.session.input("xdotool", "windowactivate", "--sync", self.calendar)
        self.session.input("xdotool", "key", "Escape")
        wait_until(lambda: not windows_titled(self.session, "Calendar"), 5, "the calendar to close")

    def check_setup_choice_shows_and_is_saved(self, folder):
        click(self.session, self.centre(), 3)
        setup = self.session.find_window("KEZ Time Setup - 2.02")
        self.session.input("xdotool", "windowactivate", "--sync", setup)
        self.session.input("xdotool", "key", "Down")  # the second format, in the list that has the focus
        time.sleep(0.3)
        self.session.input("xdotool", "key", "Return")
        wait_until(lambda: not windows_titled(self.session, "KEZ Time Setup - 2.02"), 5, "the setup dialog to close")
        wide = self.box[2] - self.box[0]
        narrower = wait_until(lambda: (lambda box: box if box and box[2] - box[0] < wide * 3 // 4 else None)(
            bar_pixels(self.session, "bar-after-setup")[1]), 5, "the block to show the shorter format")
        self.box = narrower
        with open(os.path.join(folder, "devezar.ini")) as file:
            text = file.read()
        for line in ("Format7=2", "Text Color=0", "Back Color=4", "2=$h2:$n2"):
            if line not in text.splitlines():
                raise Failure(f"the settings file lacks {line!r} after the setup dialog's OK:\n{text}")


def i3_config(artifacts, program, folder):
    path = os.path.join(artifacts, "i3-bar.config")
    command = " ".join(shlex.quote(word) for word in
                       [program, "--config-dir", folder, "--display-driver", "x11", "--follow", "--json"])
    errors = os.path.abspath(os.path.join(artifacts, "status-line.stderr"))
    with open(path, "w") as file:
        file.write("# i3 config file (v4)\nfont pango:DejaVu Sans 10\n"
                   f"bar {{\n    position top\n    status_command exec {command} 2>{shlex.quote(errors)}\n}}\n")
    return path


def scenario(arguments):
    session = Session(arguments.artifacts)
    os.makedirs(arguments.artifacts, exist_ok=True)
    folder = settings_folder(SETTINGS)
    try:
        session.start_server()
        log = open(os.path.join(arguments.artifacts, "i3.log"), "w")
        session.spawn(["i3", "-c", i3_config(arguments.artifacts, arguments.program, folder)], stdout=log, stderr=log)
        wait_until(lambda: "window id" in session.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), 20,
                   "i3 to manage the screen")
        other = Program(session, arguments.window, "--position", "300,300", "--normal")
        other_window = session.find_window("KEZ-Time Test")
        bar = Bar(session)
        checks = [
            ("the block shows the settings' colours, white on red", bar.check_colours),
            ("a left click on it opens the calendar just below it", bar.check_left_click_opens_calendar),
            ("the block changes every second while the calendar is open", bar.check_lines_go_on),
            ("a second click brings the calendar forward, opening no other",
             lambda: bar.check_second_click_brings_it_forward(other_window)),
            ("Escape closes it", bar.check_escape_closes_it),
            ("a right click opens the setup dialog; its choice shows in the block and is saved",
             lambda: bar.check_setup_choice_shows_and_is_saved(folder)),
        ]
        result = run_checks(checks)
        if other.process.poll() is not None:
            print(f"note: the other window {other.state()}")
        return result
    finally:
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the devezar binary")
    parser.add_argument("--window", required=True, help="the test window program")
    parser.add_argument("--artifacts", default="bar-e2e-artifacts")
    arguments = parser.parse_args()
    if missing_tool(("Xvfb", "xdotool", "xwd", "xwininfo", "xprop", "i3", "i3bar"), "the status line's bar test"):
        return SKIP
    return scenario(arguments)


if __name__ == "__main__":
    sys.exit(main())

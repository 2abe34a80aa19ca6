#!/usr/bin/env python3
"""End to end: a real right click on the clock opens its calendar.

The real devezar binary runs on Xvfb (bare, or with openbox) under
faketime on Monday 22 April 1996; xdotool right-clicks its caption and the
calendar window must come up showing that month: its title and today's
cell in blue, the Sundays in red. Escape closes it again. Uses the session
pieces of x11_e2e.py beside this file.

Exit codes: 0 all passed, 1 a check failed, 77 Xvfb, xdotool or libfaketime missing.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import dialog_test_main, settings_folder, start_clock, start_desktop, Failure, Session, count_colour, faked_time, run_checks, wait_until  # noqa: E402

FAKED_MOMENT = "1996-04-22 09:05:07"
POSITION = (200, 150)
BLUE = (0, 0, 255)
RED = (255, 0, 0)
SETTINGS = (
    "[KEZ-Time]\n"
    f"Position={POSITION[0]} {POSITION[1]}\n"
    "Format7=1\n"
    "[Format7]\n"
    "1=$M $d, $a4 $h2:$n2:$s2\n"
)


def check_faked_month(program):
    shown = subprocess.run([program, "--expand", "$M $a4"], env=dict(os.environ, **faked_time(FAKED_MOMENT)),
                           capture_output=True, text=True, timeout=10).stdout.strip()
    if shown != "April 1996":
        raise Failure(f"the faked clock expands to {shown!r}, not 'April 1996'")


def check_right_click_opens_calendar(session, clock):
    x, y, width, height = session.geometry(clock)
    session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.6)
    session.run("xdotool", "click", "3")
    calendar = session.find_window("Calendar")
    cx, cy, cwidth, cheight = session.geometry(calendar)
    box = (cx, cy, cx + cwidth, cy + cheight)
    counts = {}

    def painted():
        rows = session.screenshot("calendar")
        counts.update(blue=count_colour(rows, box, BLUE), red=count_colour(rows, box, RED))
        # Smoothed glyphs: only the cores of the red figures are pure red.
        return counts["blue"] >= 10 and counts["red"] >= 4

    try:
        wait_until(painted, 10, "the calendar painted")
    except Failure:
        raise Failure(f"{counts['blue']} blue pixels (the current month's title and today) and {counts['red']} red "
                      "(Sundays) in the calendar") from None
    session.run("xdotool", "key", "--window", calendar, "Escape")
    wait_until(lambda: not session.run("xdotool", "search", "--name", "^Calendar$").split(), 5,
               "the calendar to close on Escape")


def check_keys_reach_clock_after_calendar_clicked(session, clock):
    # A click in the calendar gives it the X focus; when it closes, the clock
    # must hear keys again without being clicked first (bare X has no window
    # manager to hand the focus back).
    x, y, width, height = session.geometry(clock)
    session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.6)
    session.run("xdotool", "click", "1")
    time.sleep(0.3)
    session.run("xdotool", "key", "F2")
    calendar = session.find_window("Calendar")
    time.sleep(0.5)  # placed by the window manager
    cx, cy, cwidth, cheight = session.geometry(calendar)
    session.run("xdotool", "mousemove", str(cx + cwidth // 2), str(cy + cheight // 3))
    session.run("xdotool", "click", "1")
    time.sleep(0.3)
    session.run("xdotool", "key", "Escape")
    wait_until(lambda: not session.run("xdotool", "search", "--name", "^Calendar$").split(), 5,
               "the calendar to close on Escape")
    time.sleep(0.3)
    session.run("xdotool", "key", "F2")
    calendar = session.find_window("Calendar")
    session.run("xdotool", "key", "Escape")
    wait_until(lambda: not session.run("xdotool", "search", "--name", "^Calendar$").split(), 5,
               "the second calendar to close on Escape")


def scenario(arguments):
    session = Session(arguments.artifacts)
    folder = settings_folder(SETTINGS)
    try:
        start_desktop(session, arguments.window_manager)
        _, clock = start_clock(session, arguments.program, folder, faked_time(FAKED_MOMENT))
        checks = [
            ("the faked clock is in April 1996", lambda: check_faked_month(arguments.program)),
            ("after a click in the calendar and Escape, F2 on the clock opens it again",
             lambda: check_keys_reach_clock_after_calendar_clicked(session, clock)),
            ("a right click on the clock opens the calendar of that month",
             lambda: check_right_click_opens_calendar(session, clock)),
        ]
        return run_checks(checks)
    finally:
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(dialog_test_main("calendar-e2e", ("Xvfb", "xdotool", "xwd", "xwininfo", "libfaketime"),
                              "the calendar's end-to-end test", scenario))

#!/usr/bin/env python3
"""End-to-end tests of the clock itself on a real X server.

The real devezar binary starts on Xvfb (bare, or with openbox) with a
settings folder of its own; xdotool works it as a user would. Uses the
session, screenshot and runner pieces of x11_e2e.py beside this file.

Exit codes: 0 all passed, 1 a check failed, 77 Xvfb or xdotool missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import DESKTOP_WINDOW_MANAGERS, SKIP, settings_folder, missing_tool, Failure, Program, Session, count_colour, run_checks, wait_until  # noqa: E402

POSITION = (200, 150)
RED = (255, 0, 0)
WHITE = (255, 255, 255)
SETTINGS = (
    "[KEZ-Time]\n"
    f"Position={POSITION[0]} {POSITION[1]}\n"
    "Format7=1\n"
    "Text Color=0\n"
    "Back Color=4\n"
    "[Format7]\n"
    "1=$h2:$n2:$s2 devezar\n"
)


def settings_text(folder):
    with open(os.path.join(folder, "devezar.ini")) as file:
        return file.read()


def check_where_stored(session, window):
    x, y, width, height = session.geometry(window)
    if (x, y) != POSITION:
        raise Failure(f"the clock is at {x},{y}, not at the stored {POSITION}")
    if width < 60 or height < 12:
        raise Failure(f"the clock is {width} x {height}, too small for its text")


def check_created_in_place(session, window, creations):
    """The X window is made at its place and size: a window manager that
    takes the first position as the one asked for must see the stored one."""
    _, _, width, height = session.geometry(window)
    made = [line.split()[2:] for line in creations() if line.startswith(f"created {int(window):#x} ")]
    if len(made) != 1:
        raise Failure(f"the clock's window was made {len(made)} times")
    x, y, made_width, made_height = (int(value) for value in made[0])
    # A window manager may make it larger since (i3 does), never smaller.
    if (x, y) != POSITION or not 1 < made_width <= width or not 1 < made_height <= height:
        raise Failure(f"the clock's window was made at {x},{y} as {made_width} x {made_height}, not at the stored "
                      f"{POSITION} as it is shown ({width} x {height})")


def check_second_start(session, program, folder, window, position=POSITION):
    """A second clock maps at the stored place too, and starting saves
    nothing: a window manager's placement is not the user's move."""
    before = settings_text(folder)
    second = session.spawn([program, "--display-driver", "x11", "--display", session.display, "--config-dir", folder],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def other():
            found = [w for w in session.run("xdotool", "search", "--onlyvisible", "--name", "^KEZ-Time$").split()
                     if w != window]
            return found[0] if found else None
        wait_until(other, 10, "the second clock")
        time.sleep(1.5)
        clock = wait_until(other, 5, "the second clock still shown")  # its window may have been made again
        if session.geometry(clock)[:2] != position:
            raise Failure(f"the second clock is at {session.geometry(clock)[:2]}, not at the stored {position}")
        if settings_text(folder) != before:
            raise Failure("starting a second clock changed the settings file: "
                          f"{[line for line in settings_text(folder).splitlines() if line.startswith('Position')]}")
    finally:
        second.terminate()
        second.wait(timeout=5)


def check_colours(session, window):
    x, y, width, height = session.geometry(window)
    rows = session.screenshot("clock")
    box = (x, y, x + width, y + height)
    red = count_colour(rows, box, RED)
    white = count_colour(rows, box, WHITE)
    if red < width * height // 2:
        raise Failure(f"only {red} of {width * height} pixels are the stored background red")
    if white < 20:
        raise Failure(f"only {white} pixels of white text")
    corner = rows[y + height - 2][x + width - 2]
    if corner != RED:  # a window manager may make the window larger than its text
        raise Failure(f"the window's bottom right corner shows {corner}, not the background")


def check_changes_as_seconds_begin(session, other_client, window):
    """The text changes as each second of the wall clock begins: the clock
    was started half a second into one, where a timer counted from the
    start would change it."""
    watcher = Program.reading(session.spawn([other_client, "changes", window, "5"], stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, text=True))
    watcher.expect_line("watching")
    time.sleep(5.5)
    late = sorted(int(line.split()[1]) % 1000 for line in watcher.drain() if line.startswith("changed "))
    if len(late) < 4:
        raise Failure(f"the text changed {len(late)} times in 5 seconds")
    if late[len(late) // 2] > 20 or late[-1] > 100:
        raise Failure(f"the text changed these milliseconds into a second: {late}")


def check_drag_saves(session, window, folder):
    """From the middle of the window's height: below the text where a window
    manager made the window taller."""
    x, y, _, height = session.geometry(window)
    session.drag((x + 10, y + height // 2), 5, 16, 12)
    wanted = f"Position={x + 80} {y + 60}"
    wait_until(lambda: wanted in settings_text(folder), 5, f"{wanted!r} in the settings file")


def check_delete_ends(session, window, process, folder):
    before = settings_text(folder)
    x, y, width, height = session.geometry(window)
    session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.6)
    session.run("xdotool", "click", "1")
    wait_until(lambda: session.run("xdotool", "getwindowfocus").strip() == window, 3, "the focus on the clock")
    session.run("xdotool", "key", "Delete")
    try:
        code = process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        raise Failure("the clock is still running after Delete")
    if code != 0:
        raise Failure(f"exit code {code} after Delete")
    if settings_text(folder) != before:
        raise Failure("ending the clock changed the settings file")


def scenario(arguments):
    session = Session(arguments.artifacts)
    os.makedirs(arguments.artifacts, exist_ok=True)
    folder = settings_folder(SETTINGS)
    try:
        session.start_server()
        if arguments.window_manager != "none":
            try:
                session.start_window_manager(arguments.window_manager)
            except Failure as failure:  # skipped with its reason, never passed
                log = os.path.join(arguments.artifacts, f"{arguments.window_manager}.log")
                with open(log) as file:
                    said = [line.strip() for line in file if line.strip()][-1:]
                print(f"SKIP: {arguments.window_manager} does not start here ({failure}; it said {said})")
                return SKIP
        watcher = Program.reading(session.spawn([arguments.other_client, "watch", "30"], stdout=subprocess.PIPE,
                                                stderr=subprocess.DEVNULL, text=True))
        watcher.expect_line("watching")
        time.sleep((0.5 - time.time() % 1) % 1)  # see check_changes_as_seconds_begin
        process = session.spawn([arguments.program, "--display-driver", "x11", "--display", session.display,
                                 "--config-dir", folder], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        window = session.find_window("KEZ-Time")
        time.sleep(1.2)  # a tick or two
        checks = [
            ("the clock sits at the stored position", lambda: check_where_stored(session, window)),
            ("its X window is made there, at its size",
             lambda: check_created_in_place(session, window, watcher.drain)),
            ("its pixels are in the stored colours", lambda: check_colours(session, window)),
            ("its text changes as each second begins",
             lambda: check_changes_as_seconds_begin(session, arguments.other_client, window)),
            ("a second clock starts at the same place, saving nothing",
             lambda: check_second_start(session, arguments.program, folder, window)),
            ("a drag moves it and rewrites Position", lambda: check_drag_saves(session, window, folder)),
            ("Delete ends it with code 0, saving nothing", lambda: check_delete_ends(session, window, process, folder)),
        ]
        return run_checks(checks)
    finally:
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the devezar binary")
    parser.add_argument("--other-client", required=True, help="the program that plays another client of the server")
    parser.add_argument("--window-manager", choices=["none", "openbox", "i3", "xfwm4", "kwin", "mutter"], default="none")
    parser.add_argument("--artifacts", default="clock-e2e-artifacts")
    arguments = parser.parse_args()
    needed = ("Xvfb", "xdotool", "xwd", "xwininfo")
    if arguments.window_manager in DESKTOP_WINDOW_MANAGERS:
        needed += ("dbus-run-session",)
    manager = DESKTOP_WINDOW_MANAGERS.get(arguments.window_manager, [arguments.window_manager])[0]
    if missing_tool(needed, "the end-to-end tests of the clock", manager):
        return SKIP
    return scenario(arguments)


if __name__ == "__main__":
    sys.exit(main())

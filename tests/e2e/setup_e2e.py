#!/usr/bin/env python3
"""End-to-end test of the setup dialog on a real X server.

The real devezar binary starts on Xvfb (bare, or with openbox) with six
formats of its own; a real double click on the caption opens the setup
dialog, the keyboard picks format 6 and confirms, and Escape closes the
dialog when it is opened again. Uses the session pieces of x11_e2e.py.

Exit codes: 0 all passed, 1 a check failed, 77 Xvfb or xdotool missing.
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import dialog_test_main, settings_folder, start_clock, start_desktop, Failure, Session, run_checks, wait_until  # noqa: E402

SETUP_TITLE = "KEZ Time Setup - 2.02"
SETTINGS = (
    "[KEZ-Time]\n"
    "Position=40 30\n"
    "Format7=1\n"
    "Beep=0\n"
    "[Format7]\n"
    "1=$M $d, $D $a4, $h2:$n2:$s2 devezar\n"
    "2=$M3 $d, $D3, $h2:$n2:$s2\n"
    "3=$M3 $d, $D3 $a4, $h2:$n2:$s2\n"
    "4=$M $d, $D, $h2:$n2:$s2\n"
    "5=$d2/$m2/$a2 $h2:$n2\n"
    "6=$h2:$n2:$s2\n"
)


def settings_text(folder):
    with open(os.path.join(folder, "devezar.ini")) as file:
        return file.read()


def dialog_windows(session):
    return session.run("xdotool", "search", "--name", "^KEZ Time Setup").split()


def focused(session, window):
    deadline = time.monotonic() + 1
    while time.monotonic() < deadline:
        if session.run("xdotool", "getwindowfocus").strip() == window:
            return True
        time.sleep(0.05)
    return False


def open_setup(session, clock):
    x, y, width, height = session.geometry(clock)
    session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.6)  # no double click with an earlier press
    session.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
    dialog = session.find_window(SETUP_TITLE)
    if not focused(session, dialog):
        # Without a window manager the X focus stays where it was: a user
        # clicks the dialog's caption to type into it.
        x, y, width, _ = session.geometry(dialog)
        session.run("xdotool", "mousemove", str(x + width // 2), str(y + 6), "click", "1")
    wait_until(lambda: focused(session, dialog), 5, "the focus in the dialog")
    time.sleep(0.3)
    return dialog


def check_pick_and_ok(session, clock, folder):
    width_before = session.geometry(clock)[2]
    open_setup(session, clock)
    session.screenshot("setup-dialog")
    # The list has the focus with format 1 selected: five rows down is format 6.
    for _ in range(5):
        session.run("xdotool", "key", "Down")
        time.sleep(0.05)
    session.run("xdotool", "key", "Return")
    wait_until(lambda: not dialog_windows(session), 5, "the setup dialog to close")
    wait_until(lambda: "Format7=6\n" in settings_text(folder), 5, "Format7=6 in the settings file")
    width = wait_until(lambda: session.geometry(clock)[2] < width_before and session.geometry(clock)[2], 5,
                       "the clock to shrink to its new text")
    if not 30 <= width <= 120:
        raise Failure(f"the clock is {width} pixels wide, not the width of hh:mm:ss")
    session.screenshot("clock-after-ok")


def check_escape_closes(session, clock, folder):
    before = settings_text(folder)
    open_setup(session, clock)
    session.run("xdotool", "key", "Escape")
    wait_until(lambda: not dialog_windows(session), 5, "Escape to close the setup dialog")
    if settings_text(folder) != before:
        raise Failure("Escape changed the settings file")


def viewable(session, window):
    return "IsViewable" in session.run("xwininfo", "-id", window)


def check_minimise_refused(session, clock):
    """The window manager's minimise (openbox offers it on dialogs too) must
    not hide the modal dialog: with no task bar the disabled clock would wait
    for it for ever."""
    dialog = open_setup(session, clock)
    session.run("xdotool", "windowminimize", dialog)
    time.sleep(0.5)
    wait_until(lambda: viewable(session, dialog), 5, "the minimised setup dialog to show again")
    wait_until(lambda: focused(session, dialog), 5, "the focus back in the setup dialog")
    session.run("xdotool", "key", "Escape")
    wait_until(lambda: not dialog_windows(session), 5, "Escape to close the setup dialog")


def scenario(arguments):
    session = Session(arguments.artifacts)
    folder = settings_folder(SETTINGS)
    try:
        start_desktop(session, arguments.window_manager)
        process, clock = start_clock(session, arguments.program, folder)
        checks = [
            ("a double click opens the setup dialog; format 6 and OK show it and save it",
             lambda: check_pick_and_ok(session, clock, folder)),
            ("Escape closes the setup dialog and saves nothing", lambda: check_escape_closes(session, clock, folder)),
        ]
        if arguments.window_manager == "openbox":
            checks.append(("the window manager's minimise leaves the setup dialog on screen",
                           lambda: check_minimise_refused(session, clock)))
        result = run_checks(checks)
        if process.poll() is not None:
            print(f"FAIL the clock ended with code {process.returncode} during the checks")
            return 1
        return result
    finally:
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(dialog_test_main("setup-e2e", ("Xvfb", "xdotool", "xwd", "xwininfo"),
                              "the end-to-end test of the setup dialog", scenario))

#!/usr/bin/env python3
"""End-to-end tests of the colours and alarm dialogs on a real X server.

The real devezar binary starts on Xvfb (bare, or with openbox) with a
settings folder of its own, and xdotool works it as a user would: a double
click on the clock opens the setup dialog, Alt+R its "Colo&rs..." button,
real clicks on the scroll arrows choose the colours; "Alarm..." sets the
alarm for the next minute under faketime, and the alarm's box comes up.
Dialog positions are reckoned in dialog units from each dialog's client
size, which is what its X window shows. Uses the pieces of x11_e2e.py.

Exit codes: 0 all passed, 1 a check failed, 77 a tool is missing or the
setup dialog does not open these dialogs yet.
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import dialog_test_main, settings_folder, start_clock, start_desktop, Failure, Session, count_colour, faked_time, run_checks, wait_until  # noqa: E402

POSITION = (200, 150)
SETUP_TITLE = "KEZ Time Setup - 2.02"
LIGHT_GREY, BLUE = (192, 192, 192), (0, 0, 255)
DIALOG_CAPTION = (0, 0, 128)  # the caption of the active dialog, as devezar draws it
WHITE, PURPLE = (255, 255, 255), (128, 0, 128)
# Client sizes of the templates, in dialog units.
COLOURS_UNITS = (119, 73)
SETUP_UNITS = (171, 179)
ALARM_UNITS = (127, 45)
# Under faketime the clock starts here, in UTC, 20 s before the alarm minute.
FAKE_START = "2026-12-23 09:05:40"
SETTINGS = (
    "[KEZ-Time]\n"
    f"Position={POSITION[0]} {POSITION[1]}\n"
    "Format7=1\n"
    "[Format7]\n"
    "1=$h2:$n2:$s2 devezar\n"
)


def settings_text(folder):
    with open(os.path.join(folder, "devezar.ini")) as file:
        return file.read()


class DialogUnits:
    """A dialog's X window and where a point given in its dialog units lies on the screen."""

    def __init__(self, session, title, units):
        self.session = session
        self.window = session.find_window(title)
        self.x, self.y, width, height = client_area(session, self.window)
        self.scale_x = width / units[0]
        self.scale_y = height / units[1]

    def point(self, x, y):
        return (self.x + round(x * self.scale_x), self.y + round(y * self.scale_y))

    def box(self, x, y, width, height):
        left, top = self.point(x, y)
        right, bottom = self.point(x + width, y + height)
        return (left, top, right, bottom)

    def click(self, x, y):
        px, py = self.point(x, y)
        self.session.run("xdotool", "mousemove", str(px), str(py))
        time.sleep(0.15)
        self.session.run("xdotool", "click", "1")
        time.sleep(0.25)


def client_area(session, window):
    """The dialog's client area on the screen. Under a window manager the X
    window is the client area; without one, the X window also holds the
    frame and caption that devezar draws itself: the caption band reaches
    the frame on the right (the system menu box is on its left), the frame
    is as thick on every side, and the client begins below the band."""
    x, y, width, height = session.geometry(window)
    time.sleep(0.3)  # painted
    rows = session.screenshot("client-area")
    centre = x + width // 2
    band = [row for row in range(y, y + height) if rows[row][centre] == DIALOG_CAPTION]
    if not band:
        return x, y, width, height
    caption_row = rows[band[0]]
    right = next(column for column in range(x + width - 1, x - 1, -1) if caption_row[column] == DIALOG_CAPTION)
    frame = x + width - 1 - right
    top = band[-1] + 1
    return x + frame, top, width - 2 * frame, y + height - frame - top


def click_arrow(dialog, bar_y, right, times):
    """The arrows are as wide as the bar (52 x 10 units at x 6) is high."""
    arrow_x = 6 + 52 - 10 * dialog.scale_y / dialog.scale_x / 2 if right else 6 + 10 * dialog.scale_y / dialog.scale_x / 2
    for _ in range(times):
        dialog.click(arrow_x, bar_y + 5)
        time.sleep(0.3)  # no double click


def open_setup(session, clock):
    x, y, width, height = session.geometry(clock)
    session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.6)
    session.run("xdotool", "click", "--repeat", "2", "--delay", "120", "1")
    return DialogUnits(session, SETUP_TITLE, SETUP_UNITS)


def check_colours_chosen(session, clock, folder):
    setup = open_setup(session, clock)
    # Real key events to the focused setup dialog. With --window, xdotool
    # chooses per event between a real event and a sent one by where the
    # focus is: the Colors dialog takes the focus on the R, so Alt's
    # release was sent to it and the server kept Alt down, and every later
    # click was the window manager's Alt+click.
    wait_until(lambda: session.run("xdotool", "getwindowfocus").strip() == setup.window, 5,
               "the setup dialog to have the keyboard")
    session.run("xdotool", "key", "alt+r")
    colours = DialogUnits(session, "Colors", COLOURS_UNITS)
    time.sleep(0.5)
    click_arrow(colours, 56, True, 4)   # background 12 -> 15 purple, the last click at the end
    click_arrow(colours, 32, False, 3)  # text 2 -> 0 white, the last click at the end
    preview = colours.box(8, 11, 48, 6)
    half = (preview[2] - preview[0]) * (preview[3] - preview[1]) // 2
    # The clicks are queued; a slow build repaints the preview a while after the last.
    wait_until(lambda: count_colour(session.screenshot("colours-preview"), preview, PURPLE) >= half, 15,
               "the preview in purple")
    colours.click(73 + 20, 6 + 7)  # OK
    wait_until(lambda: "Back Color=15" in settings_text(folder), 5, "Back Color=15 in the settings file")
    if "Text Color=0\n" not in settings_text(folder):
        raise Failure("the settings file lacks Text Color=0")
    setup.click(127 + 19, 23 + 7)  # the setup dialog's Cancel: it re-sizes and repaints the clock
    x, y, width, height = session.geometry(clock)
    box = (x, y, x + width, y + height)
    rows = wait_until(lambda: (lambda shot: shot if count_colour(shot, box, PURPLE) > width * height // 2 else None)(
        session.screenshot("clock-purple")), 5, "the clock in purple")
    if count_colour(rows, box, WHITE) < 20:
        raise Failure("the clock's text is not white")
    # OK repaints the text on its new background; the two rows under the
    # text keep the old colour until the next full paint of the clock.
    text_box = (x, y, x + width, y + height - 2)
    if count_colour(rows, text_box, BLUE) > 0:
        raise Failure("the clock's text still stands on its old blue")


def check_alarm_rings(session, clock):
    setup = open_setup(session, clock)
    setup.click(55 + 22, 159 + 7)  # "Alarm..."
    alarm = DialogUnits(session, "Alarm", ALARM_UNITS)
    time.sleep(0.5)
    alarm.click(30 + 5, 9 + 4)  # the hour field
    session.run("xdotool", "key", "End", "BackSpace", "BackSpace", "BackSpace", "9", "Tab",
                "End", "BackSpace", "BackSpace", "BackSpace", "6")
    time.sleep(0.3)
    session.run("xdotool", "key", "Return")  # the default button, OK
    wait_until(lambda: not session.run("xdotool", "search", "--name", "^Alarm$").split(), 5, "the alarm dialog to close")
    setup.click(127 + 19, 23 + 7)  # Cancel: the new time is in effect, unsaved
    # 09:06:00 is the alarm minute; its 29th tick brings up the box.
    session.find_window("KEZ Time", timeout=75)
    session.screenshot("alarm-box")


def scenario(arguments):
    session = Session(arguments.artifacts)
    session.environment["TZ"] = "UTC"
    folders = [settings_folder(SETTINGS) for _ in range(2)]
    try:
        start_desktop(session, arguments.window_manager)
        clocks = {}

        def clock(index, fake_start=None):
            if index not in clocks:
                faked = faked_time(fake_start) if fake_start is not None else None
                clocks[index] = start_clock(session, arguments.program, folders[index], faked)[1]
            return clocks[index]

        checks = [
            ("arrow clicks choose the colours and OK repaints the clock in them",
             lambda: check_colours_chosen(session, clock(0), folders[0])),
        ]
        result = run_checks(checks)
        session.close()
        start_desktop(session, arguments.window_manager)
        checks = [
            ("the alarm set for the next minute brings up its box",
             lambda: check_alarm_rings(session, clock(1, FAKE_START))),
        ]
        return max(result, run_checks(checks))
    finally:
        session.close()
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(dialog_test_main("colors-alarm-e2e", ("Xvfb", "xdotool", "xwd", "xwininfo", "libfaketime"),
                              "the end-to-end tests of the colours and alarm dialogs", scenario))

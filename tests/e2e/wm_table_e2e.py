#!/usr/bin/env python3
"""The clock under every window manager that starts here, side by side.

Each window manager gets an X server of its own (weston: its XWayland
server, on an Xvfb server that weston shows itself on; sway: its XWayland
server, sway headless as in wayland_e2e.py, the pointer a device of
wayland_test_client's and the keys wtype's, the pictures grim's; mutter as a
Wayland compositor: its XWayland server, mutter nested on an Xvfb server
as weston is), and each runs the
same cases at the same time as the others, worked by xdotool as a user
would:

- the clock maps at the stored position, and a second start maps there too;
- a drag ends in the real position in the settings file, written once;
- the clock stays above a window the user activates over it;
- after a click on the clock, a click on another window gives that one
  the keyboard;
- the alarm's box comes to the front with the keyboard at a click on it
  and on the clock, Return closes it, and a task list shows it asking for
  attention;
- a dialog's caption shows its title as the window manager shows it with
  room to spare (a wide window of that title, xlogo's).

A window manager that is not installed or does not start is skipped with
its reason, and the table says so. Uses the pieces of x11_e2e.py and the
checks of clock_e2e.py beside this file.

Exit codes: 0 every case passed where its window manager ran, 1 a case
failed, 77 no window manager could run (or Xvfb, xdotool are missing).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import DESKTOP_WINDOW_MANAGERS, SKIP, Failure, Program, Session, count_colour, faked_time, missing_tool, wait_until  # noqa: E402
from clock_e2e import POSITION, RED, SETTINGS, check_second_start, check_where_stored, settings_text  # noqa: E402
from wayland_e2e import CannotStart, Pointer, Sway  # noqa: E402

# Window managers started as a user of them would, with their packages'
# own configuration (HOME is a folder of the run's own); each is a list of
# programs started in turn (a taskbar beside its window manager), and
# whether it says it runs by EWMH's _NET_SUPPORTING_WM_CHECK (the others
# are given a moment and must still run).
PLAIN_WINDOW_MANAGERS = {
    "fluxbox": ([["fluxbox"]], True),
    "icewm": ([["icewm"]], True),
    "jwm": ([["jwm"]], True),
    "fvwm": ([["fvwm"]], True),
    "awesome": ([["awesome"]], True),
    "herbstluftwm": ([["herbstluftwm"]], True),
    "bspwm": ([["bspwm"]], True),
    "dwm": ([["dwm"]], True),
    "xmonad": ([["xmonad"]], False),
    "metacity": ([["dbus-run-session", "--", "metacity", "--replace"]], True),
    "marco": ([["dbus-run-session", "--", "marco", "--replace", "--no-composite"]], True),
    "openbox+tint2": ([["openbox", "--sm-disable"], ["tint2"]], True),
    "xfwm4+panel": ([["dbus-run-session", "--", "sh", "-c", "xfwm4 --compositor=off --sm-client-disable & "
                      "exec xfce4-panel --disable-wm-check"]], True),
    # LXQt's panel beside openbox, LXQt's usual window manager.
    "openbox+lxqt-panel": ([["openbox", "--sm-disable"], ["dbus-run-session", "--", "lxqt-panel"]], True),
    # KDE Plasma's shell (its desktop and panel) beside kwin, in one session
    # bus as the desktop starts them; kwin without compositing, as kwin's row.
    # On Xvfb the panel stops painting once any window maps (an xlogo too), so
    # the pictures show the wallpaper there; its dock window and its strut,
    # which the cases use, stay.
    "kwin+plasma": ([["dbus-run-session", "--", "sh", "-c",
                      "KWIN_COMPOSE=N kwin_x11 --replace & exec plasmashell"]], True),
}
WINDOW_MANAGERS = ("none", "openbox", "i3", "kwin", "mutter", "xfwm4", "weston", "sway", "mutter-wayland",
                   *PLAIN_WINDOW_MANAGERS)
# What each needs beyond Xvfb and xdotool.
NEEDS = {"i3": ["i3"], "openbox": ["openbox"], "weston": ["weston", "Xwayland"],
         "sway": ["sway", "swaymsg", "grim", "wtype", "Xwayland", "xhost"],
         "mutter-wayland": ["mutter", "Xwayland", "dbus-run-session"]}
for _name, _command in DESKTOP_WINDOW_MANAGERS.items():
    NEEDS[_name] = [_command[0], "dbus-run-session"]
NEEDS.update({"metacity": ["metacity", "dbus-run-session"], "marco": ["marco", "dbus-run-session"],
              "openbox+tint2": ["openbox", "tint2"], "xfwm4+panel": ["xfwm4", "xfce4-panel", "dbus-run-session"],
              "openbox+lxqt-panel": ["openbox", "lxqt-panel", "dbus-run-session"],
              "kwin+plasma": ["kwin_x11", "plasmashell", "dbus-run-session"]})
for _name in PLAIN_WINDOW_MANAGERS:
    NEEDS.setdefault(_name, [_name])
CASES = (
    ("stored", "maps at the stored place, twice"),
    ("states", "no task-bar entry, every workspace"),
    ("bare", "undecorated at the stored place"),
    ("drag", "a drag saves the real place, Delete or not"),
    ("above", "above an activated window"),
    ("keyboard", "after the clock, a click gives another window the keys"),
    ("dialog", "a dialog's first caption drag moves it"),
    ("caption", "the dialogs' captions shown whole"),
    ("modal", "a click on the clock under a dialog: beep, dialog back"),
    ("minimise", "the box survives a minimise"),
    ("alarm", "alarm box: click, Return (or OK)"),
    ("urgent", "the box's task-list entry asks for attention"),
    ("panel", "stored over a panel: a drag moves it"),
    ("picker", "the picker's row under the pointer"),
)
HIGHLIGHT = (0, 0, 128)  # a list box's selected row
# Where each desktop's panel lies (a y within it, and which way is off it):
# a clock stored there, which the window manager may push off the panel.
PANELS = {"xfwm4+panel": (2, 1), "openbox+tint2": (755, -1), "icewm": (755, -1), "openbox+lxqt-panel": (755, -1),
          "kwin+plasma": (745, -1)}
# The desktops with a task list, which shows a window asking for attention.
TASK_LISTS = ("xfwm4+panel", "openbox+tint2", "icewm", "openbox+lxqt-panel", "kwin+plasma")
# The alarm rings at 09:06; the box comes at its 29th second.
ALARM_SETTINGS = SETTINGS.replace("[Format7]", "Alarm Hour=9\nAlarm Min=6\n[Format7]")
ALARM_START = "2026-12-23 09:05:58"
ALARM_TITLE = "KEZ Time"
# What a window manager is known to keep from working (the README's desktop
# notes say so): the case is run, and a failure there is reported as this
# skip, with why; a pass still counts as one.
KNOWN = {
    ("weston", "above"): "weston has no above layer, sends no visibility events to XWayland's windows, and a "
                         "client's raise request restacks nothing on screen",
    ("herbstluftwm", "picker"): "herbstluftwm's default keys take Alt+O (its autostart binds Mod1-o to a frame "
                                "split), so the setup dialog never hears it",
    ("sway", "stored"): "sway centres a floating X window as it maps and keeps it there, whatever "
                        "place it asks for (and makes it at least 50 pixels high, its floating_minimum_size); "
                        "made a window no window manager handles (override-redirect), the clock shows at its place "
                        "and size, but there no drag moves it, a window activated over it covers it, a click gives "
                        "it no keyboard and a double click opens no dialog; under sway the clock runs on Wayland "
                        "itself (wayland_e2e.py, the README's notes on Wayland)",
    ("sway", "bare"): "sway centres a floating X window whatever place it asks for, so the stored place shows "
                      "none of it",
    ("sway", "drag"): "sway starts an X window's move from where the pointer is when _NET_WM_MOVERESIZE reaches "
                      "it, not from the press the request names, so the window stays behind by the way the "
                      "pointer went until then (a step of the drag); under sway the clock runs on Wayland itself",
    ("sway", "dialog"): "with a tiled window under it (the other window of the case before), sway's XWayland "
                        "gives the pointer over the floating clock to the tiled window, which sees the motion at "
                        "the clock's place, and neither gets the double click (the clock alone gets it)",
    ("sway", "modal"): "needs the setup dialog, which the double click does not open over a tiled window under "
                       "sway's XWayland",
    ("icewm", "picker"): "the picker hangs below the formats editor wherever that puts it, and icewm, unlike "
                         "openbox, leaves a window that reaches past the screen's foot where it is: the list lies "
                         "under icewm's task bar, which takes the click",
    ("sway", "caption"): "needs the setup dialog, which the double click does not open over a tiled window "
                         "under sway's XWayland",
}


class Clock:
    """A devezar process on the session's server, with a settings folder of its own."""

    def __init__(self, session, program, settings, fake_start=None):
        self.session = session
        self.dialog = None  # the setup dialog, once a case has opened it
        self.folder = tempfile.mkdtemp(prefix="devezar-wm-e2e-")
        with open(os.path.join(self.folder, "devezar.ini"), "w") as file:
            file.write(settings)
        command = [program, "--display-driver", "x11", "--display", session.display, "--config-dir", self.folder]
        faked = faked_time(fake_start) if fake_start is not None else None
        self.errors = os.path.join(session.artifacts, f"clock-{len(session.processes)}.stderr")
        with open(self.errors, "w") as errors:
            self.process = session.spawn(command, faked, stdout=subprocess.DEVNULL, stderr=errors)
        try:
            self.window = session.find_window("KEZ-Time")
        except Failure as failure:
            with open(self.errors) as errors:
                said = errors.read().strip()
            code = self.process.poll()
            state = "running" if code is None else f"ended with {code}"
            with open(os.path.join(session.artifacts, "windows.txt"), "w") as file:
                file.write(session.run("xwininfo", "-root", "-tree"))
            raise Failure(f"{failure}; the clock is {state}" + (f", it said {said!r}" if said else ""))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=5)
        shutil.rmtree(self.folder, ignore_errors=True)


def click(session, x, y):
    session.input("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.6)  # no double click with an earlier press
    session.input("xdotool", "click", "1")


def stored_positions(folder, stop, seen):
    """Every Position the settings file holds, in order, until stop is set."""
    while not stop.is_set():
        lines = [line for line in settings_text(folder).splitlines() if line.startswith("Position=")]
        if lines and (not seen or seen[-1] != lines[0]):
            seen.append(lines[0])
        time.sleep(0.02)


def near(at, asked):
    return abs(at[0] - asked[0]) <= 2 and abs(at[1] - asked[1]) <= 2


def check_drag(session, clock):
    """The file goes from the stored place straight to where the window
    really is, and a later press (which some window managers' moves leave
    pending) writes nothing more."""
    x, y, _, height = session.geometry(clock.window)
    seen, stop = [], threading.Event()
    sampler = threading.Thread(target=stored_positions, args=(clock.folder, stop, seen), daemon=True)
    sampler.start()
    try:
        session.drag((x + 10, y + height // 2), 5, 16, 12)
        # A window manager that draws a border round the window keeps it
        # inside (dwm): a pixel or two from the pointer's place.
        asked = (x + 80, y + 60)
        wait_until(lambda: near(session.geometry(clock.window)[:2], asked), 5,
                   f"the clock at {asked} after the drag (it is at {session.geometry(clock.window)[:2]})")
        time.sleep(0.3)
        wanted = session.geometry(clock.window)[:2]
        real = f"Position={wanted[0]} {wanted[1]}"
        try:
            wait_until(lambda: real in settings_text(clock.folder), 5, f"{real!r} in the settings file")
        except Failure:
            raise Failure(f"the clock is at {wanted}; the file says {seen[-1:]}")
        click(session, wanted[0] + 10, wanted[1] + height // 2)
        time.sleep(1.0)
    finally:
        stop.set()
        sampler.join()
    if seen != [f"Position={POSITION[0]} {POSITION[1]}", real]:
        raise Failure(f"the file held {seen}, not the stored place and then {real!r} alone")


def check_drag_then_delete(session, program):
    """A drag and then Delete at once, before anything else reaches the
    clock: the file has the place where the drag left it, however the
    window manager's move ended (some compositors' XWayland servers hear
    of the release only when the pointer next moves)."""
    clock = Clock(session, program, SETTINGS)
    try:
        time.sleep(1.2)
        x, y, _, height = session.geometry(clock.window)
        session.drag((x + 10, y + height // 2), 5, 16, 12)
        at = session.geometry(clock.window)[:2]
        session.input("xdotool", "key", "Delete")
        try:
            clock.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("Delete right after a drag did not end the clock")
        stored = [line for line in settings_text(clock.folder).splitlines() if line.startswith("Position=")]
        if at == (x, y) or stored != ["Position={} {}".format(*at)]:
            raise Failure(f"a drag from {x},{y} left the clock at {at}; after Delete the file says {stored}")
    finally:
        clock.stop()


def offers_above(session):
    return "_NET_WM_STATE_ABOVE" in session.run("xprop", "-root", "_NET_SUPPORTED")


def check_above(session, clock):
    """A window that the user clicks (which activates and raises it under a
    window manager) over part of the clock leaves that part showing."""
    x, y, width, height = session.geometry(clock.window)
    session.spawn(["xlogo", "-geometry", f"200x120+{x + 40}+{y - 40}"], stdout=subprocess.DEVNULL,
                  stderr=subprocess.DEVNULL)
    cover = session.find_window("xlogo")

    def overlap():
        cx, cy, cwidth, cheight = session.geometry(cover)
        return (cx, cy, cwidth, cheight), (max(x, cx), max(y, cy), min(x + width, cx + cwidth),
                                           min(y + height, cy + cheight))
    (cx, cy, cwidth, cheight), covered = overlap()
    # Three quarters of the clock's height: kwin keeps a new window from
    # the clock's top row, and a move of it there too.
    enough = height * 3 // 4
    if covered[2] - covered[0] < 40 or covered[3] - covered[1] < enough:
        # Placed elsewhere by the window manager (kwin keeps new windows off
        # others): put where it was asked, as a user would drag it.
        session.run("xdotool", "windowmove", cover, str(x + 40), str(y - 40))
        time.sleep(0.5)
        (cx, cy, cwidth, cheight), covered = overlap()
    area = (covered[2] - covered[0]) * (covered[3] - covered[1])
    if covered[2] - covered[0] < 40 or covered[3] - covered[1] < enough:
        raise Failure(f"the other window at {cx},{cy} {cwidth} x {cheight} covers little of the clock: "
                      "the check proves nothing")
    click(session, cx + cwidth - 20, cy + cheight - 20)

    def shows_clock():
        return count_colour(session.screenshot("above"), covered, RED) > area // 2
    try:
        wait_until(shows_clock, 5, "the clock's background at the covered place")
    except Failure:
        layer = "the window manager's above layer" if offers_above(session) else "the clock's own raise"
        raise Failure(f"a window activated over the clock covers it ({layer}); see above.png")


def check_keyboard_back(session, clock, managed):
    """A click on the clock gives it the keyboard, and a click on another
    window then gives that one the keyboard again, as a user clicking back
    into the window they were typing in expects."""
    if not managed:
        raise NotApplicable("no window manager gives a window the keyboard at a click")
    covers = session.run("xdotool", "search", "--onlyvisible", "--name", "^xlogo$").split()
    if not covers:
        raise Failure("the other window of the case before is gone")
    cover = covers[0]

    def focus():
        return session.run("xdotool", "getwindowfocus").strip()
    x, y, _, height = session.geometry(clock.window)
    click(session, x + 10, y + height // 2)
    wait_until(lambda: focus() == clock.window, 3, "the keyboard on the clock after a click on it")
    cx, cy, cwidth, cheight = session.geometry(cover)
    click(session, cx + cwidth - 20, cy + cheight - 20)
    try:
        wait_until(lambda: focus() == cover, 3, "the keyboard on the other window")
    except Failure:
        raise Failure(f"after a click on the clock and one on another window {cover}, the keyboard is on "
                      f"{focus()} (the clock is {clock.window})")


def check_states(session, clock):
    """The clock asks for no task-bar or pager entry and for every workspace,
    and the window manager's state of the window says so."""
    said = session.run("xprop", "-id", clock.window, "_NET_WM_STATE", "_NET_WM_DESKTOP")
    # A window manager keeps only the states it knows: those it names in
    # _NET_SUPPORTED (one without EWMH leaves ours as they are).
    supported = session.run("xprop", "-root", "_NET_SUPPORTED")
    known = (lambda atom: atom in supported) if "_NET_SUPPORTED(ATOM)" in supported else (lambda atom: True)
    wanted = ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER")
    missing = [state for state in wanted if known(state) and state not in said]
    sticky = known("_NET_WM_STATE_STICKY") or known("_NET_WM_DESKTOP")
    if sticky and "_NET_WM_STATE_STICKY" not in said and "= 4294967295" not in said:
        missing.append("sticky or on desktop 0xFFFFFFFF")
    if missing:
        raise Failure(f"the clock's window lacks {missing}: {' '.join(said.split())}")


def check_bare(session, clock):
    """No frame: the top-left pixel at the stored place is the clock's
    background, and a window manager that tells its frame says none."""
    rows = session.screenshot("bare")
    pixel = rows[POSITION[1]][POSITION[0]]
    if pixel != RED:
        raise Failure(f"the pixel at the stored place {POSITION} is {pixel}, not the clock's {RED}; see bare.png")
    extents = session.run("xprop", "-id", clock.window, "_NET_FRAME_EXTENTS")
    if "=" in extents and extents.split("=")[1].replace(",", " ").split() != ["0"] * 4:
        raise Failure(f"the window manager frames the clock: {extents.strip()}")


SETUP_TITLE = "KEZ Time Setup - 2.02"
# How long a dialog opened by a click or a key may take to show: about a
# second on a busy machine of two cores, where a window manager keeps the
# click or key (a known case) this is all the wait.
DIALOG_SHOWS = 10


def frame_top(session, window):
    """The top of the window manager's frame around the window (the
    window's own where none frames it)."""
    at = window
    for _ in range(8):  # a frame may sit in frames of its own
        tree = session.run("xwininfo", "-tree", "-id", at)
        parent = [line for line in tree.splitlines() if "Parent window id:" in line]
        if not parent or "(the root window)" in parent[0]:
            break
        at = parent[0].split(":")[1].split()[0]
    return session.geometry(at)[1]


class NotApplicable(Exception):
    """The case does not apply under this window manager: a skip, with why."""


# Where a window manager's frame reaches further than its caption (weston's
# takes in the shadow round it, 32 pixels that take no press), the
# caption's height above the window.
CAPTIONS = {"weston": 26}


def check_dialog_drag(session, clock, framed, caption=None):
    """A double click opens the setup dialog; the first drag of its caption
    (the window manager's, or ours without one) moves it. The dialog stays
    open: the next case ends this clock."""
    x, y, _, height = session.geometry(clock.window)
    session.input("xdotool", "mousemove", str(x + 10), str(y + height // 2))
    time.sleep(0.6)
    session.input("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
    dialog = session.find_window(SETUP_TITLE, timeout=DIALOG_SHOWS)
    clock.dialog = dialog
    dx, dy, width, _ = session.geometry(dialog)
    top = dy - frame_top(session, dialog)
    if top == 0 and framed:
        raise NotApplicable("the window manager draws no caption on the dialog (it is moved with a modifier)")
    grip = (dx + width // 2, dy - (caption or top) // 2) if top > 0 else (dx + width // 2, dy + 8)
    session.drag(grip, 5, 16, 12)
    # Some window managers' moves lag behind the pointer's last steps:
    # most of the way is a move.
    def moved():
        at = session.geometry(dialog)[:2]
        return at[0] - dx >= 60 and at[1] - dy >= 45
    try:
        wait_until(moved, 3, "the dialog moved by the drag")
    except Failure:
        raise Failure(f"after the first drag of its caption by 80, 60 the dialog is at "
                      f"{session.geometry(dialog)[:2]}, from {dx},{dy}")


CAPTION_SIDE = 8  # pixels of a caption's profile beside its window, each side, for the frame


def caption_profile(session, window, name):
    """How many pixels of each column of the window manager's caption above
    the window differ plainly from their row's most common colour (its ink:
    a caption may be a gradient from top to bottom, or shade a little from
    side to side); None where no caption is drawn above it."""
    x, y, width, _ = session.geometry(window)
    top = frame_top(session, window)
    if y - top < 8:
        return None
    rows = session.screenshot(name)
    left, right = max(x - CAPTION_SIDE, 0), min(x + width + CAPTION_SIDE, len(rows[0]))
    band = [row[left:right] for row in rows[top + 2:y - 1]]
    commons = [max(set(row), key=row.count) for row in band]
    def ink(colour, common):
        return sum(abs(a - b) for a, b in zip(colour, common)) > 90
    return [sum(1 for row, common in zip(band, commons) if ink(row[column], common)) for column in range(right - left)]


def wide_caption(session, title, name):
    """The caption profile of a wide window of this title (xlogo's), made
    active; None where the window manager draws no caption."""
    # Low on the screen, clear of where the dialogs show.
    session.spawn(["xlogo", "-geometry", "760x40+100+640", "-title", title], stdout=subprocess.DEVNULL,
                  stderr=subprocess.DEVNULL)
    window = session.find_window(title)
    try:
        x, y, width, height = session.geometry(window)
        click(session, x + width // 2, y + height // 2)
        time.sleep(0.5)
        return caption_profile(session, window, name)
    finally:
        session.run("xdotool", "windowkill", window)
        wait_until(lambda: not session.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").split(),
                   5, "the wide window gone")


def title_columns(titled, blank):
    """The columns of the title: of the runs of columns where the two
    profiles differ (a title's words lie closer than 24 px), the one that
    differs most. The title lies above the window, so the margins beside it
    are left out, and so is a frame's corner that shades a little otherwise
    from one picture to the next."""
    runs = []
    for column, (a, b) in enumerate(zip(titled, blank)):
        if a == b or not CAPTION_SIDE <= column < len(titled) - CAPTION_SIDE:
            continue
        if runs and column - runs[-1][-1] <= 24:
            runs[-1].append(column)
        else:
            runs.append([column])
    return max(runs, key=lambda run: sum(abs(titled[c] - blank[c]) for c in run), default=[])


def title_ink(session, title, name):
    """The title's ink as the window manager draws it with room to spare:
    the columns where the caption of a wide window of this title differs
    from that of the same window with a title of one space (its icon and
    buttons are alike in both). Shown before the dialog is, as some window
    managers number a second window of one title. None: no caption."""
    # Taken again, twice at most, where the two differ nearly everywhere (a
    # window manager that shades a window as it maps, or shows the second
    # elsewhere, gives no title to compare).
    for _ in range(3):
        titled = wide_caption(session, title, f"caption-{name}-titled")
        blank = wide_caption(session, " ", f"caption-{name}-blank")
        if titled is None or blank is None:
            return None
        differ = title_columns(titled, blank)
        if not differ or differ[-1] - differ[0] < len(titled) * 3 // 4:
            break
    if not differ:
        raise NotApplicable("the window manager draws no title in its captions")
    if differ[-1] - differ[0] < 15:
        raise Failure(f"no title found in the caption of a wide window titled {title!r}; "
                      f"see caption-{name}-titled.png")
    return titled[differ[0]:differ[-1] + 1]


def smoothed(profile):
    return [sum(profile[max(i - 1, 0):i + 2]) for i in range(len(profile))]


def check_caption_shows(session, window, ink, name, at):
    """The dialog's caption, with the dialog made active by a click at at,
    has the title's columns of ink somewhere, column for column within a
    pixel of placing and some anti-aliasing; an elided or cut title has not."""
    if ink is None:
        raise NotApplicable("the window manager draws no caption")
    click(session, *at)
    time.sleep(0.5)
    profile = caption_profile(session, window, f"caption-{name}")
    if profile is None:
        raise NotApplicable("the window manager draws no caption on the dialogs")
    wanted, seen = smoothed(ink), smoothed(profile)
    allowed = sum(wanted) * 3 // 10
    misses = [sum(abs(a - b) for a, b in zip(seen[start:start + len(wanted)], wanted))
              for start in range(len(seen) - len(wanted) + 1)]
    with open(os.path.join(session.artifacts, f"caption-{name}.txt"), "w") as file:
        file.write(f"caption {profile}\ntitle {ink}\nbest miss {min(misses, default=None)} of {allowed} allowed\n")
    if not misses or min(misses) > allowed:
        raise Failure(f"the caption over the {name} does not show the {len(ink)} px of title a wide window "
                      f"shows; see caption-{name}.png and .txt")


def check_captions(session, program, row, inks):
    """The setup dialog's and the calendar's captions show their titles
    whole (the box's was checked with the alarm). inks: the titles' ink
    where it was taken already (see inks_while_ringing), by title."""
    setup_ink = inks[SETUP_TITLE] if SETUP_TITLE in inks else title_ink(session, SETUP_TITLE, "setup dialog")
    calendar_ink = title_ink(session, "Calendar", "calendar")
    clock = Clock(session, program, SETTINGS)
    try:
        x, y, _, height = session.geometry(clock.window)
        session.input("xdotool", "mousemove", str(x + 10), str(y + height // 2))
        time.sleep(0.6)
        session.input("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        setup = session.find_window(SETUP_TITLE, timeout=DIALOG_SHOWS)
        sx, sy, swidth, sheight = session.geometry(setup)
        check_caption_shows(session, setup, setup_ink, "setup dialog", (sx + swidth // 2, sy + sheight - 4))
        session.input("xdotool", "key", "Escape")
        wait_until(lambda: not session.run("xdotool", "search", "--onlyvisible", "--name", f"^{SETUP_TITLE}$").split(),
                   5, "Escape to close the setup dialog")
        # F2 on the clock opens the calendar, and so does a right click on
        # it: weston gives the clock no keyboard back after its dialog.
        click(session, x + 10, y + height // 2)
        session.input("xdotool", "key", "F2")
        try:
            calendar = session.find_window("Calendar", timeout=5)
        except Failure:
            session.input("xdotool", "mousemove", str(x + 10), str(y + height // 2))
            time.sleep(0.6)
            session.input("xdotool", "click", "3")
            calendar = session.find_window("Calendar")
        cx, cy, cwidth, cheight = session.geometry(calendar)
        check_caption_shows(session, calendar, calendar_ink, "calendar", (cx + 6, cy + cheight - 3))
    finally:
        clock.stop()
    box = row.pop("box caption", "SKIP: the alarm's box did not ring")
    if not box.startswith("pass"):
        kind, why = box.split(": ", 1)
        raise (Failure if kind == "FAIL" else NotApplicable)(why)


def check_modal(session, clock, other_client):
    """With the setup dialog open and another window clicked, a click on
    the clock rings the bell once and gives the dialog the keyboard,
    whatever the window manager did with the press."""
    if clock.dialog is None:
        raise Failure("the setup dialog did not open")
    covers = session.run("xdotool", "search", "--onlyvisible", "--name", "^xlogo$").split()
    if covers:
        cx, cy, cwidth, cheight = session.geometry(covers[0])
        click(session, cx + cwidth - 20, cy + cheight - 20)
        time.sleep(0.5)
    bells = Program.reading(session.spawn([other_client, "bells", "20"], stdout=subprocess.PIPE, text=True))
    bells.expect_line("listening")
    x, y, _, height = session.geometry(clock.window)
    click(session, x + 10, y + height // 2)

    def focus():
        return session.run("xdotool", "getwindowfocus").strip()
    try:
        bells.expect_line("bell devezar-default", 3)
    except Failure:
        keyboard = "the dialog" if focus() == clock.dialog else focus()
        raise Failure(f"no beep at a click on the clock under its dialog (bells: {bells.seen[1:]}; "
                      f"the keyboard is on {keyboard})")
    try:
        wait_until(lambda: focus() == clock.dialog, 3, "the focus on the dialog")
    except Failure:
        raise Failure(f"after a click on the clock the focus is on {focus()}, not the dialog {clock.dialog}")
    # One click, one bell, however many ways the desktop told of it.
    time.sleep(0.7)
    rung = [line for line in bells.drain() if line.startswith("bell ")]
    if len(rung) != 1:
        raise Failure(f"one click on the clock under its dialog rang {len(rung)} bells: {rung}")


def check_box_minimised(session, box):
    """A box the window manager makes iconic is shown again at once."""
    session.input("xdotool", "windowminimize", box, timeout=10)
    time.sleep(0.5)
    try:
        wait_until(lambda: "IsViewable" in session.run("xwininfo", "-id", box), 3, "the minimised box shown again")
    except Failure:
        state = " ".join(session.run("xprop", "-id", box, "WM_STATE").split())
        raise Failure(f"the box stays hidden after a minimise ({state})")


def outcome(case):
    """A case's cell: pass, or why it failed or does not apply."""
    try:
        case()
        return "pass"
    except NotApplicable as reason:
        return f"SKIP: {reason}"
    except Failure as failure:
        return f"FAIL: {failure}"


def check_box_urgent(session, box, name):
    """Rung up without the keyboard, the box asks for attention in the state
    that task lists read (and show: tint2 blinks the entry, Xfce's and
    LXQt's colour it): _NET_WM_STATE_DEMANDS_ATTENTION as the window manager
    keeps it, or the urgency of its WM_HINTS."""
    if name not in TASK_LISTS:
        raise NotApplicable("no task list on this desktop")
    if session.run("xdotool", "getwindowfocus").strip() == box:
        raise NotApplicable("the window manager gave the box the keyboard, which needs no attention asked")

    def asks():
        said = session.run("xprop", "-id", box, "_NET_WM_STATE", "WM_HINTS")
        return "_NET_WM_STATE_DEMANDS_ATTENTION" in said or "urgency hint bit is set" in said.lower()
    try:
        wait_until(asks, 3, "the box asking for attention")
    except Failure:
        said = " ".join(session.run("xprop", "-id", box, "_NET_WM_STATE", "WM_HINTS").split())
        raise Failure(f"the box without the keyboard asks for no attention: {said}")


def focus_on_box_after_click(session, box, at, what):
    click(session, *at)
    try:
        wait_until(lambda: session.run("xdotool", "getwindowfocus").strip() == box, 3, "the focus on the box")
    except Failure:
        raise Failure(f"after a click on {what} the focus is on "
                      f"{session.run('xdotool', 'getwindowfocus').strip()}, not the box {box}")


def click_cover(session):
    """Another window clicked, so that ours have not the keyboard."""
    covers = session.run("xdotool", "search", "--onlyvisible", "--name", "^xlogo$").split()
    if covers:
        cx, cy, cwidth, cheight = session.geometry(covers[0])
        click(session, cx + cwidth - 20, cy + cheight - 20)
        time.sleep(0.5)


# The box comes some thirty seconds after its clock starts (its 29th tick
# in the alarm minute). The setup dialog's title is taken meanwhile for the
# caption case, begun only within this many seconds of the start (two wide
# windows, a few seconds on a busy machine), and dropped where the box showed
# up meanwhile (the caption case takes it again, as it takes one that failed,
# and says why). The calendar's is left to the caption case: its wide windows,
# clicked and gone, come before that case's clock, which weston gives no
# press, where one has just gone, until something else is clicked.
INKS_BEGUN_WITHIN = 12


def inks_while_ringing(session, inks, since):
    if time.monotonic() - since > INKS_BEGUN_WITHIN:
        return
    try:
        ink = title_ink(session, SETUP_TITLE, "setup dialog")
    except (Failure, NotApplicable):
        return
    if not session.run("xdotool", "search", "--onlyvisible", "--name", f"^{ALARM_TITLE}$").split():
        inks[SETUP_TITLE] = ink


# Rows whose window manager places the box without telling it (weston sends
# no configure), where the box is closed by a click on its OK button rather
# than by Return: the click is judged against the place it really has.
CLICK_OK = ("weston", "mutter-wayland")


def check_alarm_box(session, program, row, name, inks):
    """The box rings up over a clock that does not have the keyboard (another
    window was clicked), and asks for attention where a task list shows it
    (row's "urgent"). Minimised, it must come back (row's "minimise"). A
    click on the box, and one on the clock it disables, each give the box
    the keyboard, and Return closes it. The other titles' ink is taken
    into inks while the box is waited for."""
    ink = []
    row["box caption"] = outcome(lambda: ink.append(title_ink(session, ALARM_TITLE, "alarm box")))
    clock = Clock(session, program, ALARM_SETTINGS, ALARM_START)
    try:
        inks_while_ringing(session, inks, time.monotonic())
        # Half a minute of ticks to the box: looked for twice a second, not
        # twenty times, which would keep a core of a small machine busy.
        box = session.find_window(ALARM_TITLE, timeout=60, interval=0.5)
        row["urgent"] = outcome(lambda: check_box_urgent(session, box, name))
        if ink:
            bx, by, bwidth, _ = session.geometry(box)
            row["box caption"] = outcome(lambda: check_caption_shows(session, box, ink[0], "alarm box",
                                                                     (bx + bwidth // 2, by + 12)))
        if row.get("minimise", "pass") == "pass":
            try:
                check_box_minimised(session, box)
                row["minimise"] = "pass"
            except Failure as failure:
                row["minimise"] = f"FAIL: {failure}"
        # A click on the box itself (its text, above the button), then one
        # on the clock the box disables, each from another window.
        click_cover(session)
        bx, by, bwidth, _ = session.geometry(box)
        focus_on_box_after_click(session, box, (bx + bwidth // 2, by + 12), "the box")
        click_cover(session)
        x, y, _, height = session.geometry(clock.window)
        focus_on_box_after_click(session, box, (x + 10, y + height // 2), "the clock")
        if name in CLICK_OK:
            bx, by, bwidth, bheight = session.geometry(box)
            click(session, bx + bwidth // 2, by + bheight - 24)
        else:
            session.input("xdotool", "key", "Return")
        closer = "a click on OK" if name in CLICK_OK else "Return"
        wait_until(lambda: not session.run("xdotool", "search", "--name", f"^{ALARM_TITLE}$").split(), 5,
                   f"{closer} to close the box")
    finally:
        clock.stop()


def check_over_panel(session, program, name):
    """A clock stored over the panel, wherever the window manager puts it,
    takes a press there: a drag moves it, and the file gets its real place
    (until then it keeps the stored one, not the window manager's). The drag
    ends well off the panel's edge, where icewm would snap a window to it."""
    if name not in PANELS:
        raise NotApplicable("no panel on this desktop")
    stored_y, away = PANELS[name]
    stored = f"Position=300 {stored_y}"
    clock = Clock(session, program, SETTINGS.replace(f"Position={POSITION[0]} {POSITION[1]}", stored))
    try:
        time.sleep(1.5)
        x, y, _, height = session.geometry(clock.window)
        if stored not in settings_text(clock.folder):
            raise Failure(f"the window manager's place {x},{y} was saved over the stored one")
        session.drag((x + 10, y + height // 2), 6, 10, 10 * away)
        asked = (x + 60, y + 60 * away)
        wait_until(lambda: near(session.geometry(clock.window)[:2], asked), 5,
                   f"the clock at {asked} after a drag from {x},{y} (it is at {session.geometry(clock.window)[:2]})")
        time.sleep(0.3)
        real = "Position={} {}".format(*session.geometry(clock.window)[:2])
        wait_until(lambda: real in settings_text(clock.folder), 5, f"{real!r} in the settings file")
    finally:
        clock.stop()


def check_picker_row(session, program):
    """The variable picker, opened low on the screen under the formats
    editor, is put where it fits by the window manager; a click on its list
    selects the row under the pointer, wherever that put it."""
    clock = Clock(session, program, SETTINGS.replace(f"Position={POSITION[0]} {POSITION[1]}", "Position=200 690"))
    try:
        x, y, _, height = session.geometry(clock.window)
        session.input("xdotool", "mousemove", str(x + 10), str(y + height // 2))
        time.sleep(0.6)
        session.input("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        session.find_window(SETUP_TITLE, timeout=DIALOG_SHOWS)
        session.input("xdotool", "key", "alt+o")
        session.find_window("Formats", timeout=DIALOG_SHOWS)
        session.input("xdotool", "key", "alt+v")
        picker = session.find_window("Variables", timeout=DIALOG_SHOWS)
        px, py, width, height = session.geometry(picker)
        # The list fills the left of the dialog (193 x 130 dialog units):
        # a point well inside it, halfway down the part on the screen.
        shown_top, shown_bottom = max(py + height * 8 // 130, 0), min(py + height * 120 // 130, 767)
        at = (px + width * 35 // 193, (shown_top + shown_bottom) // 2)
        click(session, *at)
        time.sleep(0.5)
        rows = session.screenshot("picker")
        # The band is looked for beside the pointer: a compositor draws the
        # pointer into its pictures (weston).
        band = [row for row in range(max(py, 0), min(py + height, len(rows))) if rows[row][at[0] + 40] == HIGHLIGHT]
        # A pixel or two at a row's edge is the line between two rows; a
        # picker judged at the place it was asked for is off by tens.
        if not band or not band[0] - 3 <= at[1] <= band[-1] + 3:
            selected = f"rows {band[0]} to {band[-1]}" if band else "no row"
            raise Failure(f"a click at {at} on the picker at {px},{py} selected {selected}; see picker.png")
    finally:
        clock.stop()


class SwayInput:
    """xdotool's pointer and key commands carried out through sway: the test
    client's pointer device and wtype's keyboard (XWayland takes made-up X
    events for its own clients only, and sway would not see them). Its other
    commands (a minimise) are requests to the X server, run as they are."""

    def __init__(self, session, sway, pointer):
        self.session = session
        self.sway = sway
        self.pointer = pointer

    def __call__(self, *command, timeout=10):
        action = command[1] if command[0] == "xdotool" and len(command) > 1 else None
        if action not in ("mousemove", "click", "mousedown", "mouseup", "key"):
            environment = self.session.environment if command[0] == "xdotool" else self.sway.environment
            return subprocess.run(command, env=environment, capture_output=True, text=True, timeout=timeout).stdout
        rest = list(command[2:])
        if action == "mousemove":
            self.pointer.say(f"move {rest[0]} {rest[1]}")
        elif action == "key":
            self.sway.keys(*rest)
        else:
            repeat, delay = 1, 0.0
            while rest[0].startswith("--"):
                if rest[0] == "--repeat":
                    repeat = int(rest[1])
                elif rest[0] == "--delay":
                    delay = int(rest[1]) / 1000
                rest = rest[2:]
            for turn in range(repeat):
                if action != "mouseup":
                    self.pointer.say(f"down {rest[0]}")
                if action != "mousedown":
                    self.pointer.say(f"up {rest[0]}")
                if turn + 1 < repeat:
                    time.sleep(delay)
        return ""


def start_sway(session, client):
    """sway headless with its XWayland server for the X clients, and the
    session's input and pictures through sway."""
    if client is None:
        raise CannotStart("wayland_test_client is not built (no Wayland display in this build)")
    sway = Sway(session.artifacts, xwayland=True)
    close = session.close

    def close_all():
        close()
        sway.close()
    session.close = close_all
    sway.start()
    pointer = Pointer(sway, client)
    session.display = sway.x_display
    session.environment["DISPLAY"] = session.display
    session.environment.pop("WAYLAND_DISPLAY", None)
    session.input = SwayInput(session, sway, pointer)
    session.screenshot = lambda name, colormap_out=None: sway.screenshot(name)


def start_mutter_wayland(session):
    """GNOME's mutter as a Wayland compositor, nested in a window on an Xvfb
    server of its own (it draws with software GL there), with its XWayland
    server for the X clients. As under weston the pointer and keys go to
    the Xvfb server, through mutter to XWayland, and the pictures are the
    Xvfb server's; XWayland takes only clients that show mutter's key."""
    session.start_server()
    outer = dict(session.environment)
    session._own_desktop_folders()
    runtime = session.environment["XDG_RUNTIME_DIR"]
    log_path = os.path.join(session.artifacts, "mutter-wayland.log")
    log = open(log_path, "w")
    session.spawn(["dbus-run-session", "--", "mutter", "--nested", "--wayland",
                   f"--wayland-display=wayland-devezar-{os.getpid()}-{id(session)}"],
                  {"MUTTER_DEBUG_DUMMY_MODE_SPECS": "1024x768"}, stdout=log, stderr=log)

    def xwayland():
        with open(log_path) as file:
            found = re.search(r"Using public X11 display (:\d+)", file.read())
        keys = [name for name in os.listdir(runtime) if name.startswith(".mutter-Xwaylandauth.")]
        return (found.group(1), os.path.join(runtime, keys[0])) if found and keys else None
    session.display, key = wait_until(xwayland, 30, "mutter's XWayland server")
    session.environment.update(DISPLAY=session.display, XAUTHORITY=key)
    session.nested_compositor_ready(outer, 30, "mutter")


def start_desktop(session, name, client=None, retried=None):
    """The server and the window manager; the reason it cannot run, or None.
    A start that fails is tried once more on a new server: a loaded machine
    can keep a window manager from its display for a moment. Why the first
    try failed goes to retried, where the second does not."""
    missing = [tool for tool in NEEDS.get(name, []) if shutil.which(tool) is None]
    if missing:
        return f"{', '.join(missing)} not installed"
    reason = None
    for _ in range(2):
        try:
            if name == "sway":
                try:
                    start_sway(session, client)
                except CannotStart as cannot:
                    return str(cannot)
            elif name in PLAIN_WINDOW_MANAGERS:
                start_plain(session, name)
            elif name == "weston":
                session.start_weston()
            elif name == "mutter-wayland":
                start_mutter_wayland(session)
            else:
                session.start_server()
                if name != "none":
                    session.start_window_manager(name)
            if reason is not None and retried is not None:
                retried.append(reason)
            return None
        except Failure as failure:
            log = os.path.join(session.artifacts, f"{name}.log")
            said = []
            if os.path.exists(log):
                with open(log, errors="replace") as file:
                    said = [line.strip() for line in file if line.strip()][-1:]
            reason = f"does not start here ({failure}; it said {said})"
            session.close()
    return reason


def shows_dock(session, program):
    """Whether a dock window of that program is among the managed ones."""
    listed = session.run("xprop", "-root", "_NET_CLIENT_LIST").split("#")[-1]
    for window in re.findall(r"0x[0-9a-f]+", listed):
        properties = session.run("xprop", "-id", window, "WM_CLASS", "_NET_WM_WINDOW_TYPE")
        if f'"{program}"' in properties and "_NET_WM_WINDOW_TYPE_DOCK" in properties:
            return True
    return False


def start_plain(session, name):
    """One of PLAIN_WINDOW_MANAGERS on a new server, HOME and the XDG folders
    the run's own, so that its first start writes its own configuration."""
    commands, tells = PLAIN_WINDOW_MANAGERS[name]
    home = os.path.abspath(os.path.join(session.artifacts, "home"))
    os.makedirs(home, exist_ok=True)
    session.environment["HOME"] = home
    session._own_desktop_folders()
    session.start_server()
    log = open(os.path.join(session.artifacts, f"{name}.log"), "w")
    processes = []
    for command in commands:
        processes.append(session.spawn(command, stdout=log, stderr=log))
        if tells and command is commands[0]:
            wait_until(lambda: "window id" in session.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), 20,
                       f"{name} to manage the screen")
    time.sleep(1.5)  # a taskbar maps, one without EWMH takes the screen
    if name == "kwin+plasma":
        wait_until(lambda: shows_dock(session, "plasmashell"), 40, "plasmashell's panel")
    ended = [" ".join(command) for command, process in zip(commands, processes) if process.poll() is not None]
    if ended:
        raise Failure(f"{', '.join(ended)} ended at once")


# At most this many desktops run at once (--at-once): a row spends most of
# its time waiting (for the alarm's half minute of ticks, on its drags'
# pace), so that a machine of two cores keeps this many window managers'
# drags in step with the pointer.
AT_ONCE = max(8, len(os.sched_getaffinity(0)) // 2)
# The rows that take longest (a minute and a half and more, in the artifacts'
# durations.txt), started first so that none of them is left to run alone
# at the end.
LONG_ROWS = ("sway", "weston", "herbstluftwm", "icewm", "fluxbox", "xfwm4+panel", "openbox+lxqt-panel",
             "openbox+tint2")


def run_manager(name, arguments, results, turn, started, durations, room):
    """The cases under one window manager, into results[name], and how long
    each part took into durations[name] (seconds, in the order they ran).
    The desktops start one after another (turn: the one before has started;
    started: this one has), each server on a display number free by then,
    and the cases then run side by side."""
    row = results[name]
    timings = durations[name]
    session = Session(os.path.join(arguments.artifacts, name))
    os.makedirs(session.artifacts, exist_ok=True)
    session.environment["TZ"] = "UTC"
    clock = None
    turn.wait()
    room.acquire()  # in the order of the turns, so that no turn waits on a desktop that waits for room
    begun = time.monotonic()
    try:
        try:
            retried = []
            reason = start_desktop(session, name, arguments.wayland_client, retried)
            row.update({"retried": retried[0]} if retried else {})
        finally:
            started.set()
            timings.append(("desktop start", time.monotonic() - begun))
        if reason is not None:
            for key, _ in CASES:
                row[key] = f"SKIP: {reason}"
            return
        inks = {}  # the dialogs' titles as a wide window shows them
        # The second start comes after the drag: under weston, once a second
        # clock over the first has gone, the first gets no press until
        # something else is clicked.
        cases = [
            ("stored", lambda: check_where_stored(session, clock.window)),
            ("states", lambda: check_states(session, clock)),
            ("bare", lambda: check_bare(session, clock)),
            ("drag", lambda: check_drag(session, clock)),
            ("stored", lambda: check_second_start(session, arguments.program, clock.folder, clock.window,
                                                  session.geometry(clock.window)[:2])),
            ("above", lambda: check_above(session, clock)),
            ("keyboard", lambda: check_keyboard_back(session, clock, name != "none")),
            ("dialog", lambda: check_dialog_drag(session, clock, name != "none", CAPTIONS.get(name))),
            ("modal", lambda: check_modal(session, clock, arguments.other_client)),
            ("alarm", lambda: (clock.stop(), check_alarm_box(session, arguments.program, row, name, inks))),
            ("panel", lambda: check_over_panel(session, arguments.program, name)),
            ("picker", lambda: check_picker_row(session, arguments.program)),
            ("drag", lambda: check_drag_then_delete(session, arguments.program)),
            ("caption", lambda: check_captions(session, arguments.program, row, inks)),
        ]
        if name == "none":
            row["minimise"] = "SKIP: no window manager to minimise the box"
        row.setdefault("urgent", "SKIP: the alarm's box did not ring")
        try:
            clock = Clock(session, arguments.program, SETTINGS)
        except Failure as failure:
            for key, _ in CASES:
                row[key] = f"FAIL: the clock did not show ({failure})"
            return
        time.sleep(1.2)  # a tick or two
        for key, case in cases:
            if row.get(key, "pass") != "pass":
                continue
            case_begun = time.monotonic()
            try:
                case()
                row[key] = "pass"
            except NotApplicable as reason:
                row[key] = f"SKIP: {reason}"
            except Failure as failure:
                row[key] = f"FAIL: {failure}"
                if (name, key) in KNOWN:
                    row[key] = f"SKIP: known: {KNOWN[name, key]} ({failure})"
            except Exception as error:  # a broken tool fails its case, not the table
                row[key] = f"FAIL: {type(error).__name__}: {error}"
                if (name, key) in KNOWN:
                    row[key] = f"SKIP: known: {KNOWN[name, key]} ({type(error).__name__}: {error})"
            finally:
                timings.append((key, time.monotonic() - case_begun))
    finally:
        if clock is not None:
            clock.stop()
        closing = time.monotonic()
        session.close()
        timings.append(("close", time.monotonic() - closing))
        timings.append(("row", time.monotonic() - begun))
        room.release()


def print_table(names, results):
    width = max(len(name) for name in names)
    print(f"{'':{width}}  " + " | ".join(title for _, title in CASES))
    for name in names:
        cells = []
        for key, title in CASES:
            outcome = results[name].get(key, "FAIL: not run")
            cells.append(f"{outcome.split(':')[0]:{len(title)}}")
        print(f"{name:{width}}  " + " | ".join(cells))
    for name in names:
        for key, title in CASES:
            outcome = results[name].get(key, "FAIL: not run")
            if outcome != "pass":
                print(f"{outcome.split(':')[0]} {name}, {title}: {outcome.split(': ', 1)[1]}")
        if "retried" in results[name]:
            print(f"NOTE {name} started at the second try; the first {results[name]['retried']}")


def write_durations(names, durations, path):
    """How long each row and each of its parts took, longest rows first."""
    rows = sorted(names, key=lambda name: -dict(durations[name]).get("row", 0.0))
    with open(path, "w") as file:
        for name in rows:
            parts = ", ".join(f"{part} {seconds:.1f}" for part, seconds in durations[name] if part != "row")
            file.write(f"{name}: {dict(durations[name]).get('row', 0.0):.1f} s ({parts})\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the devezar binary")
    parser.add_argument("--other-client", required=True, help="x11_other_client, which hears the bells")
    parser.add_argument("--wayland-client", help="wayland_test_client, for sway's row")
    parser.add_argument("--window-managers", default=",".join(WINDOW_MANAGERS),
                        help=f"which, comma-separated, of {', '.join(WINDOW_MANAGERS)}")
    parser.add_argument("--artifacts", default="wm-table-e2e-artifacts")
    parser.add_argument("--at-once", type=int, default=AT_ONCE, help="how many desktops run at once")
    arguments = parser.parse_args()
    names = [name for name in arguments.window_managers.split(",") if name]
    unknown = [name for name in names if name not in WINDOW_MANAGERS]
    if unknown:
        parser.error(f"unknown window managers: {unknown}")
    if missing_tool(("Xvfb", "xdotool", "xwd", "xwininfo", "xprop", "xlogo", "libfaketime"),
                    "the table of window managers"):
        return SKIP
    results = {name: {} for name in names}
    durations = {name: [] for name in names}
    started = time.monotonic()
    turns = [threading.Event() for _ in range(len(names) + 1)]
    turns[0].set()
    room = threading.BoundedSemaphore(max(arguments.at_once, 1))
    order = sorted(names, key=lambda name: LONG_ROWS.index(name) if name in LONG_ROWS else len(LONG_ROWS))
    threads = [threading.Thread(target=run_manager, args=(name, arguments, results, turns[index], turns[index + 1],
                                                             durations, room))
               for index, name in enumerate(order)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print_table(names, results)
    outcomes = [results[name].get(key, "FAIL") for name in names for key, _ in CASES]
    passed = outcomes.count("pass")
    failed = sum(1 for outcome in outcomes if outcome.startswith("FAIL"))
    skipped = len(outcomes) - passed - failed
    os.makedirs(arguments.artifacts, exist_ok=True)
    write_durations(names, durations, os.path.join(arguments.artifacts, "durations.txt"))
    with open(os.path.join(arguments.artifacts, "durations.txt")) as file:
        print(file.read(), end="")
    print(f"the table took {time.monotonic() - started:.0f} s")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    if failed:
        return 1
    return SKIP if passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

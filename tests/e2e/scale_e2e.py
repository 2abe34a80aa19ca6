#!/usr/bin/env python3
"""The scale factor on a real X server: the clock reads the screen's
Xft.dpi from the RESOURCE_MANAGER property of the root window, and
DEVEZAR_SCALE and --scale win over it. The window grows with the factor
and stays where the settings file puts it, in screen pixels. Uses the
session pieces of x11_e2e.py beside this file.

Exit codes: 0 all passed, 1 a check failed, 77 Xvfb, xdotool or xprop missing.
"""
import argparse
import os
import shutil
import signal
import sys
import subprocess
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import SKIP, settings_folder, missing_tool, Failure, Session, run_checks, wait_until  # noqa: E402

POSITION = (200, 150)
SETTINGS = (
    "[KEZ-Time]\n"
    f"Position={POSITION[0]} {POSITION[1]}\n"
    "Format7=1\n"
    "[Format7]\n"
    "1=12:34:56 devezar\n"
)


def clock_geometry(session, program, folder, arguments=(), environment=None):
    """Starts the clock, reads its window's place and size, and ends it."""
    env = dict(session.environment, **(environment or {}))
    process = subprocess.Popen([program, "--display-driver", "x11", "--display", session.display,
                                "--config-dir", folder, *arguments], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.processes.append(process)
    try:
        return session.geometry(session.find_window("KEZ-Time"))
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=5)


def check_sources(session, program, folder):
    # A client that stays connected, so that the server does not reset (and
    # forget the property) each time the last of the others leaves.
    session.spawn(["xprop", "-root", "-spy", "RESOURCE_MANAGER"], stdout=subprocess.DEVNULL,
                  stderr=subprocess.DEVNULL)
    time.sleep(0.3)
    session.run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                "Xft.antialias:\t1\nXft.dpi:\t192\n")
    at_one = clock_geometry(session, program, folder, ["--scale", "1"])
    from_screen = clock_geometry(session, program, folder, environment={"DEVEZAR_SCALE": ""})
    from_environment = clock_geometry(session, program, folder, environment={"DEVEZAR_SCALE": "1"})
    from_option = clock_geometry(session, program, folder, ["--scale", "1.5"], {"DEVEZAR_SCALE": "3"})
    for name, (x, y, _, _) in [("at 1", at_one), ("at Xft.dpi 192", from_screen)]:
        if (x, y) != POSITION:
            raise Failure(f"the clock {name} is at {x},{y}, not at the stored {POSITION}")
    _, _, width, height = at_one
    _, _, twice_width, twice_height = from_screen
    if not 2 * height - 1 <= twice_height <= 2 * height + 3 or abs(twice_width - 2 * width) > 0.05 * width:
        raise Failure(f"at Xft.dpi 192 the clock is {twice_width} x {twice_height}, at 1 {width} x {height}")
    if from_environment[2:] != at_one[2:]:
        raise Failure(f"DEVEZAR_SCALE=1 gave {from_environment[2:]}, not the {at_one[2:]} of factor 1")
    # Fonts may come out a pixel or two taller than the factor makes them,
    # never shorter.
    if not 1.5 * height - 1 <= from_option[3] <= 1.5 * height + 3:
        raise Failure(f"--scale 1.5 over DEVEZAR_SCALE=3 gave a height of {from_option[3]}, at 1 {height}")


def scenario(arguments):
    session = Session(arguments.artifacts)
    os.makedirs(arguments.artifacts, exist_ok=True)
    folder = settings_folder(SETTINGS)
    try:
        session.start_server()
        checks = [("Xft.dpi sets the factor; DEVEZAR_SCALE and --scale win over it",
                   lambda: check_sources(session, arguments.program, folder))]
        return run_checks(checks)
    finally:
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the devezar binary")
    parser.add_argument("--artifacts", default="scale-e2e-artifacts")
    arguments = parser.parse_args()
    if missing_tool(("Xvfb", "xdotool", "xwininfo", "xprop"), "the end-to-end test of the scale factor"):
        return SKIP
    return scenario(arguments)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The clock on X servers of every display depth and visual class.

For each case one Xvfb of its own (8-bit PseudoColor and StaticColor,
15- and 16-bit TrueColor, 24-bit TrueColor and DirectColor, 30-bit
TrueColor), the real devezar binary with a settings file of its own, and a
screenshot: the caption's background is the stored colour and the text's
stems are the stored text colour, each as near as the visual can show it.

Exit codes: 0 all passed, 1 a check failed, 77 Xvfb or a tool missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_e2e import SKIP, missing_tool, Failure, Session, run_checks, wait_until  # noqa: E402

NAVY = (0, 0, 128)         # palette colour 13
LIGHT_GREY = (192, 192, 192)  # palette colour 2
SETTINGS = (
    "[KEZ-Time]\n"
    "Position=40 30\n"
    "Format7=1\n"
    "Text Color=2\n"
    "Back Color=13\n"
    "[Format7]\n"
    "1=$h2:$n2:$s2 HIJKLM\n"
)

# depth, Xvfb options, how far a channel may be from the stored colour (a
# 5-bit channel shows 128 as 132); None: a colour map, where the colour is
# the map's nearest (the 16 colours exactly where we could allocate them)
CASES = [
    ("24-bit TrueColor", 24, (), 1),
    ("16-bit TrueColor", 16, (), 9),
    ("15-bit TrueColor", 15, (), 9),
    ("30-bit TrueColor", 30, (), 1),
    ("24-bit DirectColor", 24, ("-cc", "5"), 1),
    ("8-bit PseudoColor", 8, (), None),
    ("8-bit StaticColor", 8, ("-cc", "2"), None),
]


def nearest_in_map(colour, colormap):
    """The driver's measure: green counts most, blue least."""
    return min(colormap.values(), key=lambda entry: 3 * (entry[0] - colour[0]) ** 2 + 4 * (entry[1] - colour[1]) ** 2
               + 2 * (entry[2] - colour[2]) ** 2)


def near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def count_near(rows, box, colour, tolerance):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right) if near(rows[y][x], colour, tolerance))


def check_depth(program, artifacts, name, depth, options, tolerance):
    session = Session(artifacts)
    folder = tempfile.mkdtemp(prefix="devezar-depth-")
    with open(os.path.join(folder, "devezar.ini"), "w") as file:
        file.write(SETTINGS)
    errors = os.path.join(artifacts, f"stderr-{depth}-{'-'.join(options) or 'default'}.txt")
    try:
        session.start_server(depth, options)
        with open(errors, "w") as log:
            process = session.spawn([program, "--display-driver", "x11", "--display", session.display,
                                     "--config-dir", folder], stdout=subprocess.DEVNULL, stderr=log)
        try:
            window = session.find_window("KEZ-Time")
        except Failure:
            with open(errors) as log:
                raise Failure(f"no clock window; the clock {process.poll() and 'ended'}: {log.read().strip()}")
        x, y, width, height = wait_until(lambda: (lambda at: at if at[:2] == (40, 30) and at[2] > 1 else None)(
            session.geometry(window)), 5, "the clock at its stored position")
        box = (x, y, x + width, y + height)
        shot = name.replace(" ", "-").lower()
        colormap = {}
        rows = session.screenshot(shot, colormap)
        text, back = LIGHT_GREY, NAVY
        if tolerance is None:
            if not colormap:
                raise Failure("the screenshot of a colour-mapped screen has no colour map")
            text, back, tolerance = nearest_in_map(LIGHT_GREY, colormap), nearest_in_map(NAVY, colormap), 0
        rows = wait_until(lambda: (lambda rows: rows if count_near(rows, box, text, tolerance) >= 20 else None)(
            session.screenshot(shot)), 5, f"text in the stored colour {LIGHT_GREY} (as {text}) within {tolerance}")
        background = count_near(rows, box, back, tolerance)
        if background < width * height // 2:
            raise Failure(f"{background} of {width * height} pixels are the stored background {NAVY} (as {back}); "
                          f"the middle of the right end is {rows[y + height // 2][x + width - 2]}")
        if not near(rows[y + height // 2][x + width - 2], back, tolerance):
            raise Failure(f"the caption's right end shows {rows[y + height // 2][x + width - 2]}")
    finally:
        session.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the devezar binary")
    parser.add_argument("--artifacts", default="depth-e2e-artifacts")
    arguments = parser.parse_args()
    if missing_tool(("Xvfb", "xdotool", "xwd", "xwininfo"), "the end-to-end tests of the clock"):
        return SKIP
    os.makedirs(arguments.artifacts, exist_ok=True)
    checks = [(f"{name}: stored colours on screen",
               lambda case=(name, depth, options, tolerance): check_depth(arguments.program, arguments.artifacts, *case))
              for name, depth, options, tolerance in CASES]
    return run_checks(checks)


if __name__ == "__main__":
    sys.exit(main())

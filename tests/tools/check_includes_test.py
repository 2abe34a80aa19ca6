#!/usr/bin/env python3
"""The include check: the tree as it stands passes, and each forbidden include
of a small tree fails it, naming the file and line; the allowed ones pass.
    check_includes_test.py <source folder>"""
import os
import subprocess
import sys
import tempfile

ROOT = sys.argv[1]
CHECK = os.path.join(ROOT, "tools", "check_includes.sh")

# (file, the include it adds, True where the rule forbids it)
CASES = [
    ("dialogs/alarm_dialog.cpp", "platform/user/window_table.h", True),
    ("calendar/month_grid.cpp", "dialogs/dialogs.h", True),
    ("state/app_state.h", "format/expand_format.h", True),
    ("format/expand_format.cpp", "settings/settings.h", True),
    ("settings/settings.cpp", "app/winmain.h", True),
    ("resources/icon.cpp", "platform/gdi/surface.h", True),
    ("platform/user/windows.cpp", "state/app_state.h", True),
    ("app/main.cpp", "winmain.h", True),
    ("app/main.cpp", "dialogs/dialogs.h", False),
    ("dialogs/setup_dialog.cpp", "calendar/calendar.h", False),
    ("calendar/holidays.cpp", "settings/settings_file.h", False),
    ("format/chime_alarm.cpp", "state/app_state.h", False),
    ("state/app_state.h", "platform/types.h", False),
    ("resources/make_icon_png.cpp", "platform/gdi/surface.h", False),
]


def run(tree):
    return subprocess.run(["sh", CHECK, tree], capture_output=True, text=True)


def main():
    failures = []
    whole = run(ROOT)
    if whole.returncode != 0:
        failures.append("the tree itself fails the check:\n" + whole.stderr)
    for path, include, forbidden in CASES:
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, os.path.dirname(path)))
            with open(os.path.join(tree, path), "w") as file:
                file.write('// a file\n#include <cstdio>\n#include "platform/windows.h"\n')
                file.write('#include "%s"\n' % include)
            result = run(tree)
            where = "%s:4: includes" % path
            if forbidden and (result.returncode == 0 or where not in result.stderr):
                failures.append("%s including %s passed or was not named: %r" % (path, include, result.stderr))
            if not forbidden and result.returncode != 0:
                failures.append("%s including %s failed: %r" % (path, include, result.stderr))
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (len(CASES) + 1 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

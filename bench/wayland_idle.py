#!/usr/bin/env python3
"""The clock's idle cost on the Wayland display: devezar on a headless sway
(as wayland_e2e.py starts it), measured from /proc between its second 2 and
the end of the run: wake-ups (voluntary context switches), CPU time and
peak resident memory.

    python3 bench/wayland_idle.py [BUILD] [SECONDS]     default: build 60
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from wayland_e2e import SETTINGS, CannotStart, Sway  # noqa: E402


def measure(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    with open(f"/proc/{pid}/schedstat") as file:
        cpu = int(file.read().split()[0]) / 1e6
    return int(fields["voluntary_ctxt_switches"]), cpu, fields["VmHWM"]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    artifacts = tempfile.mkdtemp(prefix="devezar-wayland-idle-")
    sway = Sway(artifacts)
    try:
        sway.start()
    except CannotStart as reason:
        print(f"sway cannot run here: {reason}")
        return 77
    try:
        folder = tempfile.mkdtemp()
        with open(os.path.join(folder, "devezar.ini"), "w") as file:
            file.write(SETTINGS)
        clock = sway.spawn([os.path.join(build, "devezar"), "--config-dir", folder])
        time.sleep(2)
        switches, cpu, _ = measure(clock.pid)
        time.sleep(seconds)
        later, later_cpu, peak = measure(clock.pid)
        print(f"start, 2 s: {switches} wake-ups, {cpu:.1f} ms CPU")
        print(f"{seconds} idle s: {later - switches} wake-ups, {later_cpu - cpu:.1f} ms CPU; peak resident {peak}")
        clock.terminate()
        clock.wait()
    finally:
        sway.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The status-line mode beside i3status, in the same run, for SECONDS
(default 60): both print the time once a second in the bar protocol to a
pipe that this script reads, as a bar would. For each: resident memory
(now and peak), CPU time per minute and wake-ups per second (voluntary
context switches) from /proc, and how late after the start of its second
each line arrived. devezar runs with a fresh settings folder.

    bench/follow_i3status.py BUILD_DIR [SECONDS]
"""
import os
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

I3STATUS_CONFIG = """general {
    output_format = "i3bar"
    colors = false
    interval = 1
}
order += "tztime local"
tztime local {
    format = "%H:%M:%S"
}
"""
WARM_UP = 2.0


def proc_status(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise KeyError(field)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sample(pid):
    return {"switches": proc_status(pid, "voluntary_ctxt_switches"), "cpu": cpu_seconds(pid)}


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build, seconds = sys.argv[1], float(sys.argv[2]) if len(sys.argv) == 3 else 60.0
    if shutil.which("i3status") is None:
        sys.exit("follow_i3status.py: i3status is not installed (apt-get install i3status)")
    folder = tempfile.mkdtemp()
    config = os.path.join(folder, "i3status.conf")
    with open(config, "w") as file:
        file.write(I3STATUS_CONFIG)
    commands = {
        "devezar --follow --json": [os.path.join(build, "devezar"), "--config-dir", os.path.join(folder, "ini"),
                                    "--follow", "$h2:$n2:$s2", "--json"],
        "i3status": ["i3status", "-c", config],
    }
    # Standard input is a pipe held open, as a bar gives it for its clicks.
    processes = {name: subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
                 for name, command in commands.items()}
    selector = selectors.DefaultSelector()
    for name, process in processes.items():
        os.set_blocking(process.stdout.fileno(), False)
        selector.register(process.stdout, selectors.EVENT_READ, name)
    lateness = {name: [] for name in processes}
    pending = {name: b"" for name in processes}
    started = time.time()
    first = None
    while time.time() - started < WARM_UP + seconds:
        if first is None and time.time() - started >= WARM_UP:
            first = {name: sample(process.pid) for name, process in processes.items()}
            first_time = time.time()
        for key, _ in selector.select(timeout=0.2):
            arrived = time.time()
            data = key.fileobj.read()
            if not data:
                sys.exit(f"follow_i3status.py: {key.data} ended")
            pending[key.data] += data
            while b"\n" in pending[key.data]:
                line, pending[key.data] = pending[key.data].split(b"\n", 1)
                if first is not None and b"full_text" in line:
                    lateness[key.data].append((arrived % 1.0) * 1000)
    elapsed = time.time() - first_time
    print(f"{elapsed:.0f} s measured after {WARM_UP:.0f} s of warm-up")
    for name, process in processes.items():
        last = sample(process.pid)
        late = sorted(lateness[name])
        print(f"{name}: resident {proc_status(process.pid, 'VmRSS')} kB "
              f"(peak {proc_status(process.pid, 'VmHWM')} kB), "
              f"CPU {(last['cpu'] - first[name]['cpu']) * 60 / elapsed * 1000:.0f} ms per minute, "
              f"wake-ups {(last['switches'] - first[name]['switches']) / elapsed:.2f} per second, "
              f"{len(late)} lines, late by median {statistics.median(late):.2f} ms, "
              f"max {late[-1]:.2f} ms")
        process.terminate()
        process.wait()
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()

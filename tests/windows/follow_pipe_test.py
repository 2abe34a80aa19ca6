#!/usr/bin/env python3
"""devezar.exe --follow under Wine, into a pipe whose reader goes away: the
status line ends with exit code 0 and says nothing, as it does elsewhere.

Usage: follow_pipe_test.py RUNNER PROGRAM   (RUNNER: cmake/wine_run.sh)
"""
import subprocess
import sys


def main():
    runner, program = sys.argv[1], sys.argv[2]
    process = subprocess.Popen(["sh", runner, program, "--follow", "$h2:$n2:$s2"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        first = process.stdout.readline()
        process.stdout.close()
        code = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        print("FAILED: the status line went on after its reader went")
        return 1
    errors = process.stderr.read().decode(errors="replace")
    faults = []
    if len(first.strip()) != 8:
        faults.append(f"first line {first!r}")
    if code != 0:
        faults.append(f"exit code {code}")
    if "devezar" in errors:
        faults.append(f"it said {errors.strip()!r}")
    for fault in faults:
        print("FAILED:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

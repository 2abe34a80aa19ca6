#!/usr/bin/env python3
"""devezar.exe --follow under Wine, into a pipe whose reader goes away: the
status line ends with exit code 0 and says nothing, as it does elsewhere.

The runner (cmake/wine_run.sh) makes the build's Wine prefix and keeps its
server; the program then runs here with wine itself, its standard output a
pipe of this test. Its standard error goes to a file: Wine's own processes
keep what a start gave them.

Usage: follow_pipe_test.py RUNNER PROGRAM
"""
import os
import subprocess
import sys
import tempfile


def build_prefix():
    folder = os.getcwd()
    while folder != "/" and not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        folder = os.path.dirname(folder)
    with open(os.path.join(folder, ".wineprefix")) as record:
        return record.read().strip()


def main():
    runner, program = sys.argv[1], sys.argv[2]
    # Makes the prefix and starts its server, as every Windows test does.
    subprocess.run(["sh", runner, program, "--version"], stdout=subprocess.DEVNULL, timeout=120, check=True)
    environment = dict(os.environ, WINEPREFIX=build_prefix(), WINEDEBUG="-all")
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen(["wine", program, "--follow", "$h2:$n2:$s2"], stdout=subprocess.PIPE,
                                   stderr=errors, env=environment)
        try:
            first = process.stdout.readline()
            process.stdout.close()
            code = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            print("FAILED: the status line went on after its reader went")
            return 1
        errors.seek(0)
        said = errors.read().decode(errors="replace")
    faults = []
    if len(first.strip()) != 8:
        faults.append(f"first line {first!r}")
    if code != 0:
        faults.append(f"exit code {code}")
    if "devezar" in said:
        faults.append(f"it said {said.strip()!r}")
    for fault in faults:
        print("FAILED:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs the MS-DOS launcher in DOSBox, headless, once per row of CASES.

Each case gets a folder of its own, mounted as C:, with the launcher and stand-ins for
Windows' WIN.COM where the row puts them. A batch file sets PATH and the current
directory, starts the launcher with its output redirected to C:\\OUT.TXT and writes the
exit code to C:\\RC.TXT. The stand-in writes its own path and the command tail it got to
C:\\WINRAN.TXT and ends with exit code 42. The cases run in parallel; a failing case is
reported by name and its folder is kept.

Rows with `argument0` use a build of the launcher that takes that text as argument 0
and stops with exit code 3 when anything was written past its path buffer: MS-DOS paths
never get near the buffer's 119 characters.
"""

import argparse
import concurrent.futures
import dataclasses
import os
import shutil
import subprocess
import sys
import tempfile

DOSBOX_CONFIG = """\
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[ipx]
ipx=false
[autoexec]
"""

MESSAGE = b"This program requires Microsoft Windows\r\n"
WIN_EXIT_CODE = 42
OVERRUN_EXIT_CODE = 3
RUN_SECONDS = 30


def deep_directory(length):
    """A directory name of exactly `length` characters: C:\\L\\AAAAAAAA\\BBBBBBBB..."""
    path = "C:\\L"
    letter = 0
    while len(path) < length:
        left = length - len(path)
        step = left if left <= 9 else (8 if left == 10 else 9)
        path += "\\" + chr(ord("A") + letter) * (step - 1)
        letter += 1
    assert len(path) == length
    return path


@dataclasses.dataclass
class Case:
    name: str
    run: str                        # the command line that starts the launcher
    launchers: tuple = ()           # where copies of the launcher lie
    wins: tuple = ()                # where stand-ins for WIN.COM / WIN.EXE lie
    dirs: tuple = ()                # further directories, empty
    cwd: str = "C:\\WORK"
    path: str = None                # the PATH variable, None for none
    argument0: str = None           # the test build's argument 0
    win: str = None                 # the stand-in expected to run, None for none
    tail: str = None                # its expected command tail
    output: bytes = b""             # the launcher's expected standard output
    exit_code: int = WIN_EXIT_CODE


DEEP = deep_directory(76)           # with "\A.EXE", as long a path as DOSBox runs
LONGEST = deep_directory(107)       # "\devezar.exe" after it ends at the 119th byte

CASES = [
    Case("started as C:\\UTIL\\DEVEZAR.EXE",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" C:\\UTIL\\devezar.exe"),
    Case("a copy started as C:\\UTIL\\CLOCK.EXE",
         run="C:\\UTIL\\CLOCK.EXE", launchers=("C:\\UTIL\\CLOCK.EXE",),
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" C:\\UTIL\\devezar.exe"),
    Case("WIN.EXE in the third PATH entry",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         wins=("C:\\P3\\WIN.EXE",), dirs=("C:\\P1",), path="C:\\P1;C:\\MISSING;C:\\P3",
         win="C:\\P3\\WIN.EXE", tail=" C:\\UTIL\\devezar.exe"),
    Case("WIN.COM in the current directory, no PATH",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         wins=("C:\\WORK\\WIN.COM",),
         win="C:\\WORK\\WIN.COM", tail=" C:\\UTIL\\devezar.exe"),
    Case("WIN.COM before WIN.EXE in one directory",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         wins=("C:\\P1\\WIN.EXE", "C:\\P1\\WIN.COM"), path="C:\\P1",
         win="C:\\P1\\WIN.COM", tail=" C:\\UTIL\\devezar.exe"),
    Case("both names in the current directory before PATH",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         wins=("C:\\P1\\WIN.COM", "C:\\WORK\\WIN.EXE"), path="C:\\P1",
         win="C:\\WORK\\WIN.EXE", tail=" C:\\UTIL\\devezar.exe"),
    # An empty entry taken for "\" would find the stand-in in the root first.
    Case("empty PATH entries skipped, trailing backslash",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         wins=("C:\\WIN.COM", "C:\\P2\\WIN.COM"), dirs=("C:\\P1",),
         path=";C:\\P1\\;;C:\\P2\\;",
         win="C:\\P2\\WIN.COM", tail=" C:\\UTIL\\devezar.exe"),
    Case("no win anywhere",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         dirs=("C:\\P1", "C:\\P2"), path="C:\\P1;C:\\P2",
         output=MESSAGE, exit_code=1),
    Case("the deepest path DOS runs",
         run="A.EXE", cwd=DEEP, launchers=(DEEP + "\\A.EXE",),
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" " + DEEP + "\\devezar.exe"),
    Case("argument 0 without a backslash",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         argument0="DEVEZAR.EXE",
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" devezar.exe"),
    Case("argument 0 of 119 characters",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         argument0=LONGEST + "\\DEVEZAR.EXE",
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" " + LONGEST + "\\devezar.exe"),
    Case("short name, devezar.exe ends at the buffer's end",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         argument0=LONGEST + "\\A.EXE",
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" " + LONGEST + "\\devezar.exe"),
    Case("short name, devezar.exe one byte too long",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         argument0=LONGEST + "B\\A.EXE",
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" devezar.exe"),
    Case("argument 0 of 120 characters",
         run="C:\\UTIL\\DEVEZAR.EXE", launchers=("C:\\UTIL\\DEVEZAR.EXE",),
         argument0="C:\\" + "A" * 117,
         wins=("C:\\WINDOWS\\WIN.COM",), path="C:\\WINDOWS",
         win="C:\\WINDOWS\\WIN.COM", tail=" devezar.exe"),
]


def host_path(drive_c, dos_path):
    assert dos_path.upper().startswith("C:\\")
    return os.path.join(drive_c, *dos_path[3:].split("\\"))


def place(drive_c, dos_path, source):
    target = host_path(drive_c, dos_path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)


def batch_file(case):
    lines = ["@echo off", "C:"]
    lines.append("set PATH=" + (case.path if case.path is not None else ""))
    lines.append("cd " + case.cwd[2:])
    lines.append(case.run + " >C:\\OUT.TXT")
    # A redirection is opened even when the IF is false, so collect the code first.
    lines += ["if errorlevel %d set RC=%d" % (code, code) for code in range(256)]
    lines.append("echo %RC% >C:\\RC.TXT")
    return "\r\n".join(lines) + "\r\n"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def parse_win_record(record):
    """Splits C:\\WINRAN.TXT into the stand-in's path and its command tail."""
    head, sep, tail = record.partition(b"\r\n")
    if not sep or not tail:
        return None, "no command tail in %r" % record
    length = tail[0]
    if len(tail) != length + 2 or tail[-1] != 0x0D:
        return None, "command tail not a length byte, %d characters and CR: %r" % (length, tail)
    return (head.decode("ascii"), tail[1:-1].decode("ascii")), None


def check(case, drive_c):
    faults = []
    code = read(os.path.join(drive_c, "RC.TXT"))
    if code is None:
        return ["no exit code written; did the batch file run?"]
    if code.strip() != str(case.exit_code).encode():
        faults.append("exit code %s, expected %d" % (code.strip().decode(), case.exit_code))
    output = read(os.path.join(drive_c, "OUT.TXT"))
    if output != case.output:
        faults.append("output %r, expected %r" % (output, case.output))
    record = read(os.path.join(drive_c, "WINRAN.TXT"))
    if case.win is None:
        if record is not None:
            faults.append("a stand-in ran: %r" % record)
    elif record is None:
        faults.append("no stand-in ran, expected %s" % case.win)
    else:
        parsed, fault = parse_win_record(record)
        if fault:
            faults.append(fault)
        else:
            ran, tail = parsed
            if ran != case.win:
                faults.append("ran %s, expected %s" % (ran, case.win))
            if tail != case.tail:
                faults.append("command tail %r, expected %r" % (tail, case.tail))
    return faults


def run_case(case, tools, work):
    drive_c = os.path.join(work, "c")
    os.makedirs(drive_c)
    launcher = tools.launcher
    if case.argument0 is not None:
        launcher = os.path.join(work, "TESTARG0.EXE")
        subprocess.run([tools.nasm, "-f", "bin", "-DTEST_ARG0='%s'" % case.argument0,
                        "-o", launcher, tools.source], check=True)
    for dos_path in case.launchers:
        place(drive_c, dos_path, launcher)
    for dos_path in case.wins:
        place(drive_c, dos_path, tools.win)
    for dos_path in case.dirs + (case.cwd,):
        os.makedirs(host_path(drive_c, dos_path), exist_ok=True)
    with open(os.path.join(drive_c, "RUN.BAT"), "w", newline="") as f:
        f.write(batch_file(case))
    config = os.path.join(work, "dosbox.conf")
    with open(config, "w") as f:
        f.write(DOSBOX_CONFIG)
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    command = [tools.dosbox, "-conf", config, "-c", "mount c " + drive_c,
               "-c", "C:", "-c", "call RUN.BAT", "-c", "exit"]
    with open(os.path.join(work, "dosbox.log"), "wb") as log:
        try:
            subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT, timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            return ["DOSBox did not end within %d s" % RUN_SECONDS]
    return check(case, drive_c)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dosbox", required=True)
    parser.add_argument("--nasm", required=True)
    parser.add_argument("--launcher", required=True, help="the built DEVEZAR.EXE")
    parser.add_argument("--source", required=True, help="the launcher's source, for test builds")
    parser.add_argument("--win", required=True, help="the stand-in WIN.COM")
    parser.add_argument("--launcher-only", action="store_true",
                        help="only the cases that run --launcher itself (not the test builds)")
    tools = parser.parse_args()
    cases = [case for case in CASES if not tools.launcher_only or case.argument0 is None]

    root = tempfile.mkdtemp(prefix="doslaunch-")
    works = {case.name: os.path.join(root, "case%02d" % i) for i, case in enumerate(cases)}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        futures = {case.name: pool.submit(run_case, case, tools, works[case.name])
                   for case in cases}
        results = {name: future.result() for name, future in futures.items()}

    failed = 0
    for case in cases:
        faults = results[case.name]
        if faults:
            failed += 1
            print("FAIL %s (folder %s)" % (case.name, works[case.name]))
            for fault in faults:
                print("    " + fault)
        else:
            print("ok   %s" % case.name)
            shutil.rmtree(works[case.name])
    print("%d of %d cases failed" % (failed, len(cases)))
    if not failed:
        shutil.rmtree(root)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

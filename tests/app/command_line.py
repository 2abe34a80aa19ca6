#!/usr/bin/env python3
"""The program's command line, run as a user runs it: what each wrong word
says and exits with, and that --expand reads the settings without ever
creating or writing them.

Usage: command_line.py PROGRAM
"""
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

failures = []


def run(program, *arguments, home, extra=None):
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    environment.pop("DISPLAY", None)
    environment.pop("DEVEZAR_SCALE", None)
    environment.update(extra or {})
    return subprocess.run([program, *arguments], env=environment, capture_output=True, text=True,
                          timeout=20)


def check(what, condition, detail=""):
    if not condition:
        failures.append(f"{what}: {detail}")


def folder_listing(path):
    return sorted(os.path.relpath(os.path.join(root, name), path)
                  for root, folders, files in os.walk(path) for name in folders + files)


def wrong_words(program, home):
    cases = [
        (["extra"], "devezar: unexpected argument: extra"),
        (["--", "extra"], "devezar: unexpected argument: extra"),
        (["-"], "devezar: unexpected argument: -"),
        (["--colour"], "devezar: unknown option: --colour"),
        (["--config-dir", ""], "devezar: option needs a folder, not an empty name: --config-dir"),
        (["--config-dir="], "devezar: option needs a folder, not an empty name: --config-dir"),
        (["--scale"], "devezar: option needs a factor: --scale"),
        (["--scale", "7", "--display-driver", "headless"], "devezar: the scale factor must be a number from 0.5 to 4: 7"),
        (["--scale=1,5", "--expand", "x"], "devezar: the scale factor must be a number from 0.5 to 4: 1,5"),
        (["--display-driver", "headless"], 'devezar: DEVEZAR_SCALE must be a number from 0.5 to 4, not "huge"',
         {"DEVEZAR_SCALE": "huge"}),
    ]
    for arguments, message, *extra in cases:
        result = run(program, *arguments, home=home, extra=extra[0] if extra else None)
        lines = result.stderr.splitlines()
        check(f"{arguments} exit code", result.returncode == 2, result.returncode)
        check(f"{arguments} one line", len(lines) == 1, result.stderr)
        check(f"{arguments} names the fault", lines and lines[0].startswith(message), result.stderr)
    # A good --scale wins over a bad DEVEZAR_SCALE: the clock starts, and is
    # still running when it is stopped.
    with tempfile.TemporaryDirectory() as clock_home:
        environment = dict(os.environ, HOME=clock_home, XDG_CONFIG_HOME=clock_home, DEVEZAR_SCALE="huge")
        try:
            started = subprocess.run([program, "--display-driver", "headless", "--scale", "2"], env=environment,
                                     capture_output=True, text=True, timeout=2)
            check("--scale beats a bad DEVEZAR_SCALE", False, started.stderr)
        except subprocess.TimeoutExpired:
            pass
    empty = run(program, "--config-dir", "", "--expand", "x", home=home)
    check("empty folder refused, not taken as the default", "empty" in empty.stderr and empty.stdout == "",
          empty.stderr + empty.stdout)
    ended = run(program, "--expand", "$$", "--", home=home)
    check("-- alone ends the options", ended.returncode == 0 and ended.stdout == "$\n", ended)


def full_device(program, home):
    """Output that cannot be written is a failure, said in one line."""
    if not os.path.exists("/dev/full"):
        return
    for arguments in (["--help"], ["--version"], ["--expand", "$h2:$n2"]):
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        with open("/dev/full", "w") as full:
            result = subprocess.run([program, *arguments], env=environment, stdout=full, stderr=subprocess.PIPE,
                                    text=True, timeout=20)
        lines = result.stderr.splitlines()
        check(f"{arguments} into a full device exit code", result.returncode == 1, result.returncode)
        check(f"{arguments} into a full device says so once", len(lines) == 1 and "cannot write" in lines[0],
              result.stderr)


def version(program, home):
    """One version everywhere: the one the setup dialog's caption shows."""
    shown = run(program, "--version", home=home)
    check("--version", shown.returncode == 0 and shown.stdout == "devezar 2.02\n", shown.stdout)


def help_text(program, home):
    """--help names the display drivers this build has, and the line's cut."""
    shown = run(program, "--help", home=home)
    check("--help exit code", shown.returncode == 0, shown.returncode)
    drivers = [line.split()[0] for line in shown.stdout.splitlines() if line.startswith(" " * 24)]
    check("--help lists the headless driver last", drivers[-1:] == ["headless"], drivers)
    if sys.platform != "win32":
        check("--help lists no Windows driver here", "win32" not in shown.stdout, shown.stdout)
    check("--help says where a line is cut", "99 bytes" in shown.stdout, shown.stdout)


def expand_only_reads(program, home):
    settings = os.path.join(home, "settings")
    first = run(program, "--config-dir", os.path.join(settings, "new"), "--expand", home=home)
    check("first run expands the first default format", first.returncode == 0 and " - " in first.stdout
          and "Kb" in first.stdout, first)
    check("first run creates nothing", not os.path.exists(settings), folder_listing(home))

    os.makedirs(settings)
    ini = os.path.join(settings, "devezar.ini")
    text = "[KEZ-Time]\nFormat7=65013\n[Format7]\n1=mine $$\n"
    with open(ini, "w") as file:
        file.write(text)
    os.utime(ini, (1000000000, 1000000000))
    again = run(program, "--config-dir", settings, "--expand", home=home)
    check("a sentinel in the file expands the defaults", " - " in again.stdout, again)
    with open(ini) as file:
        check("the file is left as it was", file.read() == text)
    check("the file is not rewritten", os.stat(ini).st_mtime == 1000000000)
    check("nothing else appears", os.listdir(settings) == ["devezar.ini"], os.listdir(settings))
    check("nothing in the default folder", not os.path.exists(os.path.join(home, "config")))


def make_special(kind, path):
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "socket":
        listening = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listening.bind(path)
        return listening
    else:
        os.symlink(kind, path)
    return None


def stderr_line_then_stop(process):
    """The first line of standard error, waited for at most a few seconds
    (a hang, not a speed, is what this catches); then SIGTERM must end the
    process."""
    ready, _, _ = select.select([process.stderr], [], [], 10)
    line = process.stderr.readline() if ready else ""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
        ended = True
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        ended = False
    return line, ended


def special_settings_files(program, home):
    """A FIFO, a device or a socket as the settings file: every mode says
    so in one line instead of waiting on it, and a status line still ends
    at SIGTERM."""
    for kind in ["fifo", "/dev/null", "/dev/zero", "socket"]:
        folder = tempfile.mkdtemp(dir=home)
        ini = os.path.join(folder, "devezar.ini")
        kept = make_special(kind, ini)
        wanted = f"devezar: cannot read {ini}: it is not a regular file"
        try:
            expanded = run(program, "--config-dir", folder, "--expand", home=home)
            check(f"--expand on {kind} prints the line", expanded.returncode == 0 and " - " in expanded.stdout,
                  expanded)
            check(f"--expand on {kind} says why in one line", expanded.stderr == wanted + "\n", expanded.stderr)
        except subprocess.TimeoutExpired:
            check(f"--expand on {kind} ends", False, "it waited on the file")
        for arguments in [["--follow"], ["--display-driver", "headless"]]:
            environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
            process = subprocess.Popen([program, "--config-dir", folder, *arguments], env=environment,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            line, ended = stderr_line_then_stop(process)
            check(f"{arguments} on {kind} says why", line == wanted + "\n", line)
            check(f"{arguments} on {kind} ends at SIGTERM", ended)
        check(f"{kind} is left as it was", os.path.lexists(ini) and not os.path.isfile(ini))
        if kept is not None:
            kept.close()


def special_face_memo(program, home):
    """A FIFO, a device or a socket where the face memo should be: the clock
    starts without opening it and writes a memo of its own in its place
    (waited for at most a few seconds: a hang, not a speed, is caught)."""
    for kind in ["fifo", "/dev/zero", "socket"]:
        cache = tempfile.mkdtemp(dir=home)
        os.makedirs(os.path.join(cache, "devezar"))
        memo = os.path.join(cache, "devezar", "faces")
        kept = make_special(kind, memo)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_CACHE_HOME=cache)
        process = subprocess.Popen([program, "--config-dir", tempfile.mkdtemp(dir=home), "--display-driver",
                                    "headless"], env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not (os.path.isfile(memo) and not os.path.islink(memo)):
            time.sleep(0.05)
        check(f"a face memo that is a {kind} is replaced by a memo", os.path.isfile(memo)
              and not os.path.islink(memo))
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            check(f"the clock with a face memo that is a {kind} ends at SIGTERM", False)
        if kept is not None:
            kept.close()


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="devezar-cli-") as home:
        wrong_words(program, home)
        full_device(program, home)
        help_text(program, home)
        version(program, home)
        expand_only_reads(program, home)
        special_settings_files(program, home)
        special_face_memo(program, home)
    for failure in failures:
        print("FAILED", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

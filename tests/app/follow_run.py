#!/usr/bin/env python3
"""The status-line mode of the real binary in real time: a line at the start
of every second, the bar protocol as a bar parses it, and the three ways it
ends (a reader that goes, SIGTERM, SIGINT) each with exit code 0.

    follow_run.py /path/to/devezar
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

DEVEZAR = None
# The line for a second is due a few milliseconds after the second begins;
# the bound leaves room for a loaded test machine.
LATE_LIMIT = 0.050


class Follow(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.config = os.path.join(self.folder.name, "config")
        self.env = dict(os.environ, TZ="UTC", DISPLAY=":987")

    def tearDown(self):
        self.folder.cleanup()

    def start(self, *arguments, stdin=None):
        # --display-driver x11 and a display that does not exist: a status
        # line opens it only for a bar's click, and goes on without it.
        process = subprocess.Popen(
            [DEVEZAR, "--config-dir", self.config, "--display-driver", "x11", "--follow", *arguments],
            stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        self.addCleanup(self.stop, process)
        return process

    @staticmethod
    def stop(process):
        process.kill()
        process.wait()
        process.stdout.close()
        process.stderr.close()

    def read_lines(self, process, count):
        lines = []
        for _ in range(count):
            line = process.stdout.readline()
            lines.append((time.time(), line.decode()))
        return lines

    def test_a_line_at_the_start_of_every_second(self):
        process = self.start("$h2:$n2:$s2")
        lines = self.read_lines(process, 5)
        for index, (arrived, text) in enumerate(lines):
            self.assertEqual(text, time.strftime("%H:%M:%S\n", time.gmtime(arrived)), index)
            if index > 0:
                self.assertLess(arrived % 1, LATE_LIMIT, f"line {index} came late: {text!r}")
                self.assertEqual(int(arrived) - int(lines[index - 1][0]), 1, index)
        process.terminate()
        self.assertEqual(process.wait(5), 0)
        self.assertFalse(os.path.exists(self.config), "the settings folder was created")

    def test_json_parses_as_the_bar_protocol(self):
        process = self.start('"$s2" \\', "--json")
        header = json.loads(process.stdout.readline())
        self.assertEqual(header, {"version": 1, "click_events": True})
        self.assertEqual(process.stdout.readline(), b"[\n")
        for index in range(3):
            line = process.stdout.readline().decode()
            if index > 0:
                self.assertTrue(line.startswith(","), line)
                line = line[1:]
            blocks = json.loads(line)
            self.assertEqual(len(blocks), 1)
            self.assertEqual(blocks[0]["name"], "devezar")
            self.assertEqual(blocks[0]["markup"], "none")
            self.assertEqual((blocks[0]["color"], blocks[0]["background"]), ("#c0c0c0", "#0000ff"))
            self.assertRegex(blocks[0]["full_text"], r'^"\d\d" \\$')
        process.terminate()
        self.assertEqual(process.wait(5), 0)

    def test_clicks_without_a_display_leave_it_running(self):
        process = self.start("$s2", "--json", stdin=subprocess.PIPE)
        for _ in range(3):  # the header, "[" and the first array
            process.stdout.readline()
        process.stdin.write(b'[\n{"name":"devezar","button":1,"x":10,"y":5}\n,{"button":\n,garbage\n'
                            + b"x" * 5000 + b'\n,{"name":"devezar","button":3}\n')
        process.stdin.flush()
        lines = self.read_lines(process, 3)
        for _, line in lines:
            self.assertRegex(line, r'^,\[\{"full_text":"\d\d"')
        process.stdin.close()  # the bar's end of the clicks: the lines go on
        self.read_lines(process, 2)
        self.assertIsNone(process.poll())
        process.terminate()
        self.assertEqual(process.wait(5), 0)
        self.assertIn(b'cannot open display ":987"', process.stderr.read())

    def test_a_closed_pipe_ends_it_with_zero(self):
        process = self.start("$s")
        process.stdout.readline()
        process.stdout.close()
        self.assertEqual(process.wait(5), 0)
        self.assertEqual(process.stderr.read(), b"")

    def test_sigint_and_sigterm_end_it_with_zero(self):
        for stop in (signal.SIGINT, signal.SIGTERM):
            process = self.start("$s")
            process.stdout.readline()
            started = time.time()
            process.send_signal(stop)
            self.assertEqual(process.wait(5), 0, stop)
            self.assertLess(time.time() - started, 0.5, "the stop waited for the next second")

    def test_sigusr1_prints_a_line_at_once(self):
        process = self.start("$h2:$n2:$s2")
        process.stdout.readline()
        for _ in range(3):
            process.stdout.readline()  # just after a second began
            time.sleep(0.4)
            sent = time.time()
            process.send_signal(signal.SIGUSR1)
            line = process.stdout.readline().decode()
            arrived = time.time()
            self.assertLess(arrived - sent, 0.2, "the line waited for the next second")
            self.assertEqual(line, time.strftime("%H:%M:%S\n", time.gmtime(arrived)))
        self.assertIsNone(process.poll())
        process.terminate()
        self.assertEqual(process.wait(5), 0)

    def test_sighup_reads_the_settings_again_and_goes_on(self):
        os.makedirs(self.config)
        settings = os.path.join(self.config, "devezar.ini")
        with open(settings, "w") as file:
            file.write("[KEZ-Time]\nFormat7=1\n[Format7]\n1=first $s2\n")
        before = os.stat(settings)
        process = self.start()
        self.assertTrue(process.stdout.readline().startswith(b"first "))
        # Changed in place, of the same size and time: nothing that a look at
        # the file tells, so only the signal brings it in.
        with open(settings, "r+") as file:
            file.write("[KEZ-Time]\nFormat7=1\n[Format7]\n1=later $s2\n")
        os.utime(settings, ns=(before.st_atime_ns, before.st_mtime_ns))
        self.assertTrue(process.stdout.readline().startswith(b"first "))
        process.send_signal(signal.SIGHUP)
        self.assertTrue(process.stdout.readline().startswith(b"later "))
        self.assertTrue(process.stdout.readline().startswith(b"later "))
        self.assertIsNone(process.poll())
        process.terminate()
        self.assertEqual(process.wait(5), 0)

    def test_a_settings_change_shows_in_the_next_line(self):
        os.makedirs(self.config)
        settings = os.path.join(self.config, "devezar.ini")

        def save(format_text):
            with open(settings + ".new", "w") as file:
                file.write(f"[KEZ-Time]\nFormat7=1\n[Format7]\n1={format_text}\n")
            os.rename(settings + ".new", settings)

        save("first $s2")
        process = self.start()
        self.assertTrue(process.stdout.readline().startswith(b"first "))
        save("second $s2")
        self.assertTrue(process.stdout.readline().startswith(b"second "))
        process.terminate()
        self.assertEqual(process.wait(5), 0)


if __name__ == "__main__":
    DEVEZAR = sys.argv.pop(1)
    unittest.main(verbosity=2)

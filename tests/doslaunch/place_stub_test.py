#!/usr/bin/env python3
"""Tests of place_stub, which puts the MS-DOS launcher in front of a Windows program.

A sample Windows program (built with mingw-w64) gets the launcher placed in front of
it. The result must start with the launcher's load module, name its PE headers in the
word at 3Ch, keep every section's bytes and the symbol table, carry a valid PE checksum
and SizeOfHeaders aligned to the file alignment, and still run under Wine (when it is
installed) with the sample's output and exit code. Files that cannot be handled safely
are refused with exit code 1 and no output. The DOSBox cases of run_cases.py are run
on the placed file by a test of their own.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile


class Pe:
    """The parts of a PE file that placing a stub may move."""

    def __init__(self, data):
        self.data = data
        self.signature = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[self.signature:self.signature + 4] == b"PE\0\0", "no PE signature"
        coff = self.signature + 4
        count, = struct.unpack_from("<H", data, coff + 2)
        self.symbols, = struct.unpack_from("<I", data, coff + 8)
        optional_size, = struct.unpack_from("<H", data, coff + 16)
        self.optional = coff + 20
        self.file_alignment, = struct.unpack_from("<I", data, self.optional + 36)
        self.size_of_headers, = struct.unpack_from("<I", data, self.optional + 60)
        self.checksum_field = self.optional + 64
        self.checksum, = struct.unpack_from("<I", data, self.checksum_field)
        table = self.optional + optional_size
        self.sections = []
        for i in range(count):
            name, _, address, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0"), address, data[raw:raw + raw_size] if raw else b""))

    def computed_checksum(self):
        total = 0
        data = self.data + (b"\0" if len(self.data) % 2 else b"")
        for at in range(0, len(data), 2):
            if at in (self.checksum_field, self.checksum_field + 2):
                continue
            total += data[at] | data[at + 1] << 8
            total = (total & 0xFFFF) + (total >> 16)
        return ((total & 0xFFFF) + (total >> 16)) + len(self.data)

    def symbol_table(self):
        return self.data[self.symbols:self.symbols + 18] if self.symbols else b""


def load_module(stub):
    last, pages = struct.unpack_from("<HH", stub, 2)
    return stub[:pages * 512 - (512 - last if last else 0)]


def place(tool, stub, program, output):
    return subprocess.run([tool, stub, program, output], capture_output=True, text=True)


def check_placed(tool, stub_path, program_path, work, wine):
    faults = []
    output = os.path.join(work, "placed.exe")
    result = place(tool, stub_path, program_path, output)
    if result.returncode != 0:
        return ["place_stub failed: %s" % result.stderr.strip()]
    stub = open(stub_path, "rb").read()
    before, after = Pe(open(program_path, "rb").read()), Pe(open(output, "rb").read())
    module = load_module(stub)
    if after.data[:len(module)][:0x3C] != module[:0x3C] or after.data[0x40:len(module)] != module[0x40:]:
        faults.append("the file does not begin with the launcher's load module")
    if after.signature % 8 or after.signature < len(module):
        faults.append("PE headers at %#x, inside the launcher or not 8-aligned" % after.signature)
    if after.size_of_headers % after.file_alignment:
        faults.append("SizeOfHeaders %#x not a multiple of %#x" % (after.size_of_headers, after.file_alignment))
    if after.sections != before.sections:
        faults.append("a section's address or bytes changed")
    if after.symbol_table() != before.symbol_table():
        faults.append("the symbol table did not move with the sections")
    if after.checksum != after.computed_checksum():
        faults.append("checksum %#x, computed %#x" % (after.checksum, after.computed_checksum()))
    if wine:
        prefix = os.path.join(work, "wine")
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        ran = subprocess.run([wine, output, "one", "two"], capture_output=True, text=True, env=env, timeout=120)
        if ran.returncode != 7 or "sample ran with 3 arguments, last two" not in ran.stdout:
            faults.append("under Wine: exit %d, output %r" % (ran.returncode, ran.stdout))
    return faults


def check_refused(tool, stub_path, program_path, work):
    """Rows: what is refused, and a word its message must hold."""
    faults = []
    stub = open(stub_path, "rb").read()
    big = bytearray(stub) + bytes(8192)                   # a launcher of 8 KiB and more
    pages = (len(big) + 511) // 512
    struct.pack_into("<HH", big, 2, len(big) % 512, pages)
    big_path = os.path.join(work, "big.exe")
    open(big_path, "wb").write(big)
    text_path = os.path.join(work, "text.exe")
    open(text_path, "wb").write(b"not an executable at all, only text\n" * 4)
    rows = [
        ("a program that is not PE (the launcher itself)", stub_path, stub_path, "no PE header"),
        ("a file that is no executable", stub_path, text_path, "not an MZ"),
        ("a launcher that would reach the first section", big_path, program_path, "too large"),
    ]
    for name, stub_file, program_file, word in rows:
        output = os.path.join(work, "refused.exe")
        result = place(tool, stub_file, program_file, output)
        if result.returncode != 1 or word not in result.stderr or os.path.exists(output):
            faults.append("%s: exit %d, %r, output %s" % (name, result.returncode, result.stderr.strip(),
                                                          "written" if os.path.exists(output) else "absent"))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--program", required=True, help="the sample Windows program")
    parser.add_argument("--placed", help="where to keep the placed sample for the DOSBox cases")
    arguments = parser.parse_args()
    wine = shutil.which("wine")
    work = tempfile.mkdtemp(prefix="place-stub-")
    checks = [("the placed program keeps its sections and runs", lambda: check_placed(
                  arguments.tool, arguments.launcher, arguments.program, work, wine)),
              ("what cannot be placed safely is refused", lambda: check_refused(
                  arguments.tool, arguments.launcher, arguments.program, work))]
    failed = 0
    for name, check in checks:
        faults = check()
        print(("FAIL " if faults else "ok   ") + name + ("" if wine or faults else " (Wine not installed: not run)"))
        for fault in faults:
            print("    " + fault)
        failed += bool(faults)
    if arguments.placed and not failed:
        shutil.copyfile(os.path.join(work, "placed.exe"), arguments.placed)
    shutil.rmtree(work)
    print("%d passed, %d failed" % (len(checks) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

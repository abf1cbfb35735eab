#!/usr/bin/env python3
"""Checks a release package built by scripts/package.sh.

    check-package.py dist/Morvane-<version>-win32.zip

The zip must hold exactly Morvane-<version>/ with the 32-bit Morvane.exe (a
GUI program), morvane-convert.exe (a console program), Morvane.chm (a
compiled help file) and README.txt (CR LF line ends, naming the version).
Both programs must import system DLLs only (cmake/check-imports.sh).
Prints one line per failed check; exits 1 when any failed.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

I386 = 0x14C
GUI, CONSOLE = 2, 3


def pe_header(data):
    """(machine, subsystem) of a PE file, or None."""
    if data[:2] != b"MZ" or len(data) < 0x40:
        return None
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    machine = struct.unpack_from("<H", data, offset + 4)[0]
    # The optional header follows the 20-byte file header; its subsystem
    # field is at offset 68 in both PE32 and PE32+.
    subsystem = struct.unpack_from("<H", data, offset + 24 + 68)[0]
    return machine, subsystem


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[1]
    failures = []
    match = re.fullmatch(r"Morvane-([0-9.]+)-win32\.zip", os.path.basename(path))
    if not match:
        print(f"{path}: not named Morvane-<version>-win32.zip")
        return 1
    version = match.group(1)
    folder = f"Morvane-{version}/"
    expected = {folder + n for n in
                ("Morvane.exe", "Morvane.chm", "morvane-convert.exe", "README.txt")}
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        if names != expected:
            failures.append(f"contents {sorted(names)}, expected {sorted(expected)}")
        if z.testzip() is not None:
            failures.append("a member's checksum is wrong")
        files = {n[len(folder):]: z.read(n) for n in names & expected}

    programs = {"Morvane.exe": GUI, "morvane-convert.exe": CONSOLE}
    for name, subsystem in programs.items():
        header = pe_header(files.get(name, b""))
        if header != (I386, subsystem):
            failures.append(f"{name}: PE header {header}, expected 32-bit x86 subsystem {subsystem}")
    if not files.get("Morvane.chm", b"").startswith(b"ITSF"):
        failures.append("Morvane.chm is not a compiled help file")
    readme = files.get("README.txt", b"")
    if not readme or b"\n" in readme.replace(b"\r\n", b""):
        failures.append("README.txt is empty or has line ends other than CR LF")
    if b"\r" in readme.replace(b"\r\n", b""):
        failures.append("README.txt has a lone CR")
    if f"Morvane {version}".encode() not in readme:
        failures.append(f"README.txt does not name version {version}")

    checker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                           "check-imports.sh")
    with tempfile.TemporaryDirectory() as work:
        exes = []
        for name in programs:
            if name in files:
                exes.append(os.path.join(work, name))
                with open(exes[-1], "wb") as f:
                    f.write(files[name])
        result = subprocess.run(["sh", checker] + exes, capture_output=True, text=True)
        sys.stdout.write(result.stdout)
        if result.returncode != 0:
            failures.append("imports: " + result.stderr.strip())

    for failure in failures:
        print(f"{path}: {failure}")
    if not failures:
        print(f"{path}: contents, programs, help file, README.txt and imports are right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

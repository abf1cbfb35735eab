#!/usr/bin/env python3
"""Checks a release package built by scripts/package.sh.

    check-package.py dist/Morvane-<version>-win32.zip
    check-package.py --run cmake/wine-run32.sh --driver E2E_TESTS.exe ZIP

The zip must hold exactly Morvane-<version>/ with the 32-bit Morvane.exe (a
GUI program), morvane-convert.exe (a console program), Morvane.chm (a
compiled help file) and README.txt (CR LF line ends, naming the version).
Both programs must import system DLLs only (cmake/check-imports.sh).

With --run, the package is also used as a user receives it: unpacked into
a fresh folder, its programs run there under the given Wine wrapper (the
32-bit one): morvane-convert.exe --version names the version and converts a
page, and the 32-bit end-to-end test program (--driver, from the same
build) opens the unpacked Morvane.exe's window and ends it through every
way out, the Exit button among them.
Prints one line per failed check; exits 1 when any failed.
"""

import argparse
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


PAGE = b"<html><head><title>Package</title></head><body><p>Unpacked &amp; run</p></body></html>"
PAGE_TEXT = b"Package\r\n\r\n\r\nUnpacked & run\r\n"


def run_unpacked(path, folder, version, wine_run, driver):
    """Failures of the unpacked programs, run under Wine from `folder`."""
    failures = []
    # The headless prefix even where a display is set: nothing is shown.
    env = dict(os.environ, WINE_RUN_HEADLESS="1")

    def run(args, cwd, extra_env=None):
        try:
            return subprocess.run([wine_run] + args, cwd=cwd, capture_output=True,
                                  env=dict(env, **(extra_env or {})), timeout=300)
        except subprocess.TimeoutExpired:
            return None

    with tempfile.TemporaryDirectory() as work:
        with zipfile.ZipFile(path) as z:
            z.extractall(work)
        programs = os.path.join(work, folder)
        convert = os.path.join(programs, "morvane-convert.exe")

        result = run([convert, "--version"], programs)
        if result is None or result.returncode != 0 or version.encode() not in result.stdout:
            failures.append(f"morvane-convert.exe --version: {describe(result)}")

        pages = os.path.join(work, "pages")
        os.mkdir(pages)
        with open(os.path.join(pages, "page.html"), "wb") as f:
            f.write(PAGE)
        result = run([convert, "-q", "-o", "text", "page.html"], pages)
        text_path = os.path.join(pages, "text", "page.txt")
        text = open(text_path, "rb").read() if os.path.exists(text_path) else None
        if result is None or result.returncode != 0 or text != PAGE_TEXT:
            failures.append(f"morvane-convert.exe page.html: {describe(result)}, text {text!r}, "
                            f"expected {PAGE_TEXT!r}")

        result = run([os.path.abspath(driver), "--gtest_brief=1",
                      "--gtest_filter=MainWindow.EndsWithExitCodeZero"], work,
                     {"MORVANE_E2E_EXE": os.path.join(programs, "Morvane.exe")})
        if result is None or result.returncode != 0 or b"[  PASSED  ] 1 test" not in result.stdout:
            failures.append(f"Morvane.exe's window and its Exit: {describe(result)}")
    return failures


def describe(result):
    if result is None:
        return "did not end within 300 s"
    output = (result.stdout + result.stderr).decode(errors="replace").strip()
    return f"exit status {result.returncode}" + (f", output:\n{output}" if output else "")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("zip")
    parser.add_argument("--run", help="Wine wrapper to run the unpacked programs with")
    parser.add_argument("--driver", help="end-to-end test program of the same bitness")
    args = parser.parse_args(argv[1:])
    if bool(args.run) != bool(args.driver):
        parser.error("--run and --driver go together")
    path = args.zip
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

    if args.run and not failures:
        failures += run_unpacked(path, folder, version, os.path.abspath(args.run), args.driver)

    for failure in failures:
        print(f"{path}: {failure}")
    if not failures:
        ran = ("; unpacked, morvane-convert.exe converts and Morvane.exe opens and exits"
               if args.run else "")
        print(f"{path}: contents, programs, help file, README.txt and imports are right{ran}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

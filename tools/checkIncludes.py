#!/usr/bin/env python3
"""Checks the include directions between the engine's folders against docs/architecture.md.

Every '#include "folder/..."' in a file below engine/ that names another engine folder must be
allowed by the including folder's row of the "Allowed includes" table or by a line of the
"Exceptions" table, and only engine/platformLinux includes operating-system headers (SDL, X11,
POSIX). Prints each offending include and exits with 1; a folder without a row is an offence too.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ENGINE = ROOT / "engine"
TABLE = ROOT / "docs" / "architecture.md"
SOURCES = {".h", ".cpp", ".c", ".y", ".l", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')
# Headers of the operating system: SDL, X11 and POSIX (the C and C++ standard headers are not).
SYSTEM = re.compile(r'^\s*#\s*include\s+<(SDL|X11/|sys/|arpa/|netinet/|(unistd|fcntl|strings|pthread|poll|'
                    r'netdb|dlfcn|dirent|termios|spawn|semaphore|mntent|ifaddrs|fnmatch|signal|syslog|'
                    r'pwd|grp|glob|sched|wordexp|libgen|iconv|langinfo)\.h)')
SYSTEM_LAYER = "platformLinux"


def read_tables():
    """The allowed folders per folder, and the (file, folder) exceptions."""
    allowed, exceptions = {}, set()
    section = None
    for line in TABLE.read_text().splitlines():
        if line.startswith("## "):
            section = line[3:].strip()
            continue
        if not line.startswith("| `"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        names = [re.findall(r"`([^`]+)`", cell) for cell in cells]
        if section == "Allowed includes":
            allowed[names[0][0]] = set(names[1])
        elif section == "Exceptions":
            for folder in names[1]:
                exceptions.add((names[0][0], folder))
    return allowed, exceptions


def main():
    allowed, exceptions = read_tables()
    folders = {path.name for path in ENGINE.iterdir() if path.is_dir()}
    offences = []
    for folder in sorted(folders - allowed.keys()):
        offences.append(f"engine/{folder}: no row in {TABLE.relative_to(ROOT)}")
    for path in sorted(ENGINE.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        relative = path.relative_to(ROOT).as_posix()
        own = path.relative_to(ENGINE).parts[0]
        may = allowed.get(own, set())
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            if own != SYSTEM_LAYER and SYSTEM.match(line):
                offences.append(f"{relative}:{number}: only {SYSTEM_LAYER} includes system headers ({line.strip()})")
                continue
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target == own or target not in folders or "*" in may or target in may:
                continue
            if (relative, target) in exceptions:
                continue
            offences.append(f"{relative}:{number}: {own} may not include {target} ({line.strip()})")
    for offence in offences:
        print(offence, file=sys.stderr)
    if offences:
        print(f"checkIncludes: {len(offences)} include(s) against {TABLE.relative_to(ROOT)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The shared library's interface, as a list of what it exports, kept in its Debian symbols file.

  symbols.py check SYMBOLS LIBRARY            fails when LIBRARY exports other symbols than listed
  symbols.py update SYMBOLS LIBRARY VERSION   adds LIBRARY's new symbols to the list, as of VERSION

The list names each symbol demangled, with the version it came with; dpkg-shlibdeps reads it to
give a program the lowest version of the library that has every symbol it uses. A symbol may be
added at any version; one that goes away, or changes, breaks the programs built against the
library, so it goes only with a new SONAME, which starts a new list.
"""
import re
import subprocess
import sys

UPDATE = "./dev symbols"


def exported(library):
    """The SONAME of LIBRARY and the names, demangled, of the symbols it exports."""
    dynamic = subprocess.run(["readelf", "-d", library], check=True, capture_output=True,
                             text=True).stdout
    soname = re.search(r"Library soname: \[([^]]+)\]", dynamic).group(1)
    listed = subprocess.run(["nm", "-D", "-C", "--defined-only", library], check=True,
                            capture_output=True, text=True).stdout
    return soname, {line.split(" ", 2)[2] for line in listed.splitlines() if line}


def read_list(path):
    """The SONAME a symbols file is for, and its symbols with their versions."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    soname = lines[0].split()[0]
    symbols = {}
    for line in lines[1:]:
        entry = re.fullmatch(r' \(c\+\+\)"(.*)@Base" (\S+)', line)
        if entry:
            symbols[entry.group(1)] = entry.group(2)
    return soname, symbols


def write_list(path, soname, symbols):
    # libwatcher.so.1 is Debian's package libwatcher1.
    base, version = re.fullmatch(r"(.*)\.so\.(\d+)", soname).groups()
    with open(path, "w", encoding="utf-8") as file:
        file.write(f"{soname} {base}{version} #MINVER#\n")
        file.write(f"* Build-Depends-Package: {base}-dev\n")
        for name in sorted(symbols):
            file.write(f' (c++)"{name}@Base" {symbols[name]}\n')


def listing(title, names):
    return title + "\n" + "".join(f"  {name}\n" for name in sorted(names))


def check(path, library):
    soname, built = exported(library)
    listed_soname, listed = read_list(path)
    if soname != listed_soname:
        print(f"The library's SONAME is {soname}, and {path} lists {listed_soname}.\n"
              f"A new SONAME starts a new list: run `{UPDATE}`.")
        return 1
    gone, new = set(listed) - built, built - set(listed)
    if gone:
        print(listing(f"{soname} no longer exports what {path} lists:", gone) +
              "Programs built against the library use these. Keep them, or raise the major version "
              f"in CMakeLists.txt, which changes the SONAME, and run `{UPDATE}`.")
    if new:
        print(listing(f"{soname} exports what {path} does not list:", new) +
              "When the new interface is meant, run `{0}` to add it to the list; otherwise keep "
              "it out of the library's export (WATCHER_NO_EXPORT, or out of the public "
              "headers).".format(UPDATE))
    return 1 if gone or new else 0


def update(path, library, version):
    soname, built = exported(library)
    try:
        listed_soname, listed = read_list(path)
    except FileNotFoundError:
        listed_soname, listed = None, {}
    if soname != listed_soname:
        listed = {}
    gone = set(listed) - built
    if gone:
        print(listing(f"{soname} no longer exports what {path} lists:", gone) +
              "Removing them breaks the programs built against the library: raise the major "
              "version in CMakeLists.txt first, which changes the SONAME. (A symbol that no "
              "release has had yet may be taken out of the list by hand.)")
        return 1
    new = built - set(listed)
    write_list(path, soname, {**listed, **{name: version for name in new}})
    print(listing(f"{path}: added as of {version}:", new) if new else f"{path} is up to date.")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    if len(sys.argv) == 5 and sys.argv[1] == "update":
        sys.exit(update(sys.argv[2], sys.argv[3], sys.argv[4]))
    sys.exit(__doc__)

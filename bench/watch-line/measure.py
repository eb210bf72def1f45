#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""watch-line's speed and memory against a bare loop over the same lines, measured in one run.

usage: measure.py LOOP WATCH_LINE [RUNS]

LOOP is watch_line_loop (LineLoop.cpp): it makes the sample files, and as the floor it reads a
file's lines and evaluates each with the component, counting the events. Speed: 50 MB of
sample-like command lines, read by the bare loop and by watch-line in each output format (table,
--json, --matches), RUNS times each (5 unless given), in a new random order each round, output to
/dev/null; a time runs from just before the process is started until it has ended. Memory is the
process's maximum resident set as GNU time reports it (a process started straight from Python
would count the resident set of Python from before its exec): for 5 MB and 50 MB of lines, which should not
differ, and for one long line of 50 MB, from which the resident set of a run over an empty file is
taken away, set against the line's size: a sample-like line, whose entries are short, and a line
of 50 entries of 1 MB. Redaction: each format again with --redact Password, set against the same
format without it. Names: 20,000 sample-like lines of 64 bytes, read with --matches and with
--count, watching the window's 11 names and then 10,000 names (the window's and 9,989 that never
match, half parameters and half switches). Prints the medians and their ratios, and exits with 1
when a target is missed.
"""

import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

MB = 1000 * 1000
SPEED_TARGET = 3  # each format's time over the bare loop's, at most
LONG_LINE_TARGET = 4  # memory for one long line over its size, at most
FLAT_TARGET_KIB = 1024  # growth of the resident set from 5 MB to 50 MB of lines, at most
# The table and JSON print every line, as they did before they printed only those that matched,
# so that the figures stay comparable.
FORMATS = {"table": ["--all-lines"], "--json": ["--json", "--all-lines"], "--matches": ["--matches"]}
REDACT_TARGET = 1.2  # each format's time with --redact over the same without, at most
REDACTED = ["--redact", "Password"]
# The window's watch lists, and as many names again as make 10,000 in all.
WINDOW_PARAMS = ["Mode", "Order", "User", "Password", "Message", "Original", "from", "TO"]
WINDOW_SWITCHES = ["Src", "Dst", "Log"]
MANY_NAMES = 10000
SHORT_LINES = 20000
NAME_FORMATS = {"--matches": ["--matches"], "--count": ["--count"]}


def run(command):
    """Returns (seconds, maximum resident set in KiB) of one run of `command`."""
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        code = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command],
                              stdin=subprocess.DEVNULL, stdout=sink, check=False).returncode
        elapsed = time.perf_counter() - start
        if code not in (0, 1):
            sys.exit(f"{' '.join(command)} failed with exit code {code}")
        return elapsed, int(report.read().split()[-1])


def name_options(count):
    """The options that watch `count` names: the window's, then names that never match."""
    more = count - len(WINDOW_PARAMS) - len(WINDOW_SWITCHES)
    params = WINDOW_PARAMS + [f"Unwatched{n}" for n in range(more // 2)]
    switches = WINDOW_SWITCHES + [f"Unwatched{n}" for n in range(more // 2, more)]
    # One option per thousand names keeps each argument far below the kernel's limit.
    options = []
    for option, names in (("--params", params), ("--switches", switches)):
        for start in range(0, len(names), 1000):
            options.append(f"{option}={','.join(names[start:start + 1000])}")
    return options


def timed_rounds(commands, runs):
    """The times of `runs` rounds of every command, in a new random order each round."""
    times = {name: [] for name in commands}
    for command in commands.values():
        run(command)  # warm caches, not counted
    for _ in range(runs):
        order = list(commands)
        random.shuffle(order)
        for name in order:
            times[name].append(run(commands[name])[0])
    return {name: statistics.median(values) for name, values in times.items()}


def names_scaling(loop, watch_line, folder, runs):
    """Prints the time of many names against few; nothing of watch-line's own should grow."""
    lines = os.path.join(folder, "short-lines.txt")
    subprocess.run([loop, "short", lines, str(SHORT_LINES)], check=True)
    commands = {}
    for name, options in NAME_FORMATS.items():
        for count in (len(WINDOW_PARAMS) + len(WINDOW_SWITCHES), MANY_NAMES):
            commands[(name, count)] = [watch_line, *options, *name_options(count), "-f", lines]
    medians = timed_rounds(commands, runs)
    print(f"\n{SHORT_LINES} lines of 64 B   {'11 names':>9} {'10,000':>9} {'ratio':>7}")
    for name in NAME_FORMATS:
        few, many = medians[(name, 11)], medians[(name, MANY_NAMES)]
        print(f"{name:24} {few:9.3f} {many:9.3f} {many / few:7.2f}")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: measure.py LOOP WATCH_LINE [RUNS]")
    loop, watch_line = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        files = {
            "lines": os.path.join(folder, "lines.txt"),
            "few lines": os.path.join(folder, "few-lines.txt"),
            "long line": os.path.join(folder, "long-line.txt"),
            "long entries": os.path.join(folder, "long-entries.txt"),
            "empty": os.path.join(folder, "empty.txt"),
        }
        subprocess.run([loop, "lines", files["lines"], str(50 * MB)], check=True)
        subprocess.run([loop, "lines", files["few lines"], str(5 * MB)], check=True)
        subprocess.run([loop, "line", files["long line"], str(50 * MB)], check=True)
        with open(files["long entries"], "wb") as f:
            f.write(b"FIRST.EXE" + b"".join(b" Message=%d" % n + b"x" * (MB - 10)
                                            for n in range(50)) + b"\n")
        open(files["empty"], "wb").close()
        with open(files["lines"], "rb") as f:
            count = sum(1 for _ in f)
        print(f"{count} lines, {os.path.getsize(files['lines']) / MB:.0f} MB")

        commands = {"bare loop": lambda f: [loop, f]}
        for name, options in FORMATS.items():
            commands[name] = lambda f, options=options: [watch_line, *options, "-f", f]
        redacted = {name + " --redact": [watch_line, *options, *REDACTED, "-f", files["lines"]]
                    for name, options in FORMATS.items()}

        medians = timed_rounds({**{name: command(files["lines"])
                                   for name, command in commands.items()}, **redacted}, runs)
        floor = medians["bare loop"]
        print(f"\n{'median of ' + str(runs):24} {'seconds':>8} {'over bare':>10}  target")
        for name in commands:
            median = medians[name]
            ratio = median / floor
            verdict = "" if name == "bare loop" else (
                f"at most {SPEED_TARGET}: " + ("met" if ratio <= SPEED_TARGET else "missed"))
            ok = ok and (name == "bare loop" or ratio <= SPEED_TARGET)
            print(f"{name:24} {median:8.3f} {ratio:10.2f}  {verdict}")

        print(f"\n{'median of ' + str(runs):24} {'seconds':>8} {'over same':>10}  target")
        for name in FORMATS:
            ratio = medians[name + " --redact"] / medians[name]
            ok = ok and ratio <= REDACT_TARGET
            print(f"{name + ' --redact':24} {medians[name + ' --redact']:8.3f} {ratio:10.2f}"
                  f"  at most {REDACT_TARGET}: " + ("met" if ratio <= REDACT_TARGET else "missed"))

        names_scaling(loop, watch_line, folder, runs)

        print(f"\n{'peak memory, MiB':24} {'5 MB':>8} {'50 MB':>8} {'empty':>8}"
              f" {'long line':>10} {'over line':>10} {'long entries':>13} {'over line':>10}")
        for name, command in commands.items():
            few, many, empty, long, entries = (run(command(files[f]))[1] for f in (
                "few lines", "lines", "empty", "long line", "long entries"))
            over_line = (long - empty) * 1024 / os.path.getsize(files["long line"])
            over_entries = (entries - empty) * 1024 / os.path.getsize(files["long entries"])
            print(f"{name:24} {few / 1024:8.1f} {many / 1024:8.1f} {empty / 1024:8.1f}"
                  f" {long / 1024:10.1f} {over_line:10.2f} {entries / 1024:13.1f}"
                  f" {over_entries:10.2f}")
            if name != "bare loop":
                ok = ok and many - few <= FLAT_TARGET_KIB and over_line <= LONG_LINE_TARGET
                ok = ok and over_entries <= LONG_LINE_TARGET
        print(f"\ntargets: 50 MB of lines at most {FLAT_TARGET_KIB // 1024} MiB above 5 MB;"
              f" one long line at most {LONG_LINE_TARGET} times its size")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

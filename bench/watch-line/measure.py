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
match, half parameters and half switches). A large file: 500 MB of Unix-style command lines, one
in twenty matching, read with --count, --matches, the table and --json, and --quiet over the same
amount in which only the last line matches, each set against `grep -c -F` with the watched names
as fixed strings over the same file, every run pinned to one processor; with WATCH_LINE_BEFORE
naming an earlier watch-line, --json is set against that one as well. Prints the medians and
their ratios, and exits with 1 when a target is missed.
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
NAMES_TARGET = 1.5  # 10,000 names' time over 11 names', at most
LARGE_FILE = 500 * MB
# What is read of the large file, and whether the file is the one that matches only at its end.
LARGE_FORMATS = {"--count": (["--count"], False), "--quiet": (["--quiet"], True),
                 "--matches": (["--matches"], False), "table": ([], False),
                 "--json": (["--json"], False)}
GREP_TARGET = 1  # each format's time over grep -c -F's on the same file, at most
JSON_BEFORE_TARGET = 1 / 3  # --json's time over the earlier watch-line's, at most


def run(command, output=os.devnull):
    """Returns (seconds, maximum resident set in KiB) of one run of `command`, its output written
    to `output`."""
    with tempfile.NamedTemporaryFile("r") as report, open(output, "wb") as sink:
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


def timed_rounds(commands, runs, outputs=None):
    """The times of `runs` rounds of every command, in a new random order each round; the output
    of those named in `outputs` goes to the file it gives."""
    outputs = outputs or {}
    times = {name: [] for name in commands}
    for name, command in commands.items():
        run(command, outputs.get(name, os.devnull))  # warm caches, not counted
    for _ in range(runs):
        order = list(commands)
        random.shuffle(order)
        for name in order:
            times[name].append(run(commands[name], outputs.get(name, os.devnull))[0])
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
    print(f"\n{SHORT_LINES} lines of 64 B   {'11 names':>9} {'10,000':>9} {'ratio':>7}  target")
    ok = True
    for name in NAME_FORMATS:
        few, many = medians[(name, 11)], medians[(name, MANY_NAMES)]
        met = many / few <= NAMES_TARGET
        ok = ok and met
        print(f"{name:24} {few:9.3f} {many:9.3f} {many / few:7.2f}"
              f"  at most {NAMES_TARGET}: " + ("met" if met else "missed"))
    return ok


def pinned(command):
    """`command` run on one processor, the last this process may use, so that runs compare."""
    return ["taskset", "-c", str(max(os.sched_getaffinity(0))), *command]


def large_file(loop, watch_line, folder, runs):
    """Prints watch-line's time on a large file against grep's; true when every target is met."""
    files = {False: os.path.join(folder, "large.txt"), True: os.path.join(folder, "large-last.txt")}
    subprocess.run([loop, "unix", files[False], str(LARGE_FILE)], check=True)
    subprocess.run([loop, "unix-last", files[True], str(LARGE_FILE)], check=True)
    names = [f"-e{name}" for name in WINDOW_PARAMS + WINDOW_SWITCHES]
    watched = [f"--params={','.join(WINDOW_PARAMS)}", f"--switches={','.join(WINDOW_SWITCHES)}"]
    commands = {("grep", last): pinned(["grep", "-c", "-F", *names, files[last]])
                for last in files}
    for name, (options, last) in LARGE_FORMATS.items():
        commands[(name, last)] = pinned([watch_line, *options, *watched, "-f", files[last]])
    before = os.environ.get("WATCH_LINE_BEFORE")
    if before:
        commands[("--json before", False)] = pinned(
            [before, "--json", *watched, "-f", files[False]])
    # grep that writes to /dev/null stops at the first match, as with -q.
    grep_output = os.path.join(folder, "grep-count.txt")
    medians = timed_rounds(commands, runs, {("grep", last): grep_output for last in files})
    with open(files[False], "rb") as f:
        count = sum(1 for _ in f)
    print(f"\n{LARGE_FILE // MB} MB, {count} lines; load average {os.getloadavg()[0]:.0f}")
    print(f"{'median of ' + str(runs):24} {'seconds':>8} {'MB/s':>8} {'over grep':>10}  target")
    ok = True
    for (name, last), median in medians.items():
        ratio = median / medians[("grep", last)]
        shown = name + (" (last line)" if last else "")
        verdict = ""
        if name == "--json before":
            ratio = medians[("--json", False)] / median
            met = ratio <= JSON_BEFORE_TARGET
            verdict = f"--json over it at most {JSON_BEFORE_TARGET:.2f}: {ratio:.2f}, " + (
                "met" if met else "missed")
            ok = ok and met
        elif name != "grep":
            met = ratio <= GREP_TARGET
            ok = ok and met
            verdict = f"at most {GREP_TARGET}: " + ("met" if met else "missed")
        print(f"{shown:24} {median:8.3f} {LARGE_FILE / MB / median:8.0f} "
              f"{median / medians[('grep', last)]:10.2f}  {verdict}")
    return ok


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
            # The long lines are longer than --max-line's default.
            commands[name] = lambda f, options=options: [watch_line, *options, "--max-line=64M",
                                                         "-f", f]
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

        ok = names_scaling(loop, watch_line, folder, runs) and ok
        ok = large_file(loop, watch_line, folder, runs) and ok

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

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Start-up time and peak memory of the demo against a bare Qt program, measured in one run.

usage: startup.py DEMO BARE_WINDOW [RUNS]

Starts both programs RUNS times (20 unless given) in turn, and the bare program once more with the
argument "text", with which its window shows one line of text: what the first text of any program
costs (the font system, a font, its glyphs), for comparison. All run off screen; each
prints "shown" once its window's first paint is done, and ends (ShownReport.h). DEMO is the start-up
probe: the demo's own code, started as the demo's entry starts it.
The demo parses twice before its window is shown (the program's own arguments when its stored
settings are loaded, then the line the edit box is given), so its "shown" comes with the second
parse done. A time runs from just before the process is started to the moment that line arrives;
peak memory is the process's maximum resident set, from wait4(). A few runs of each beforehand are
not counted, so that all meet the same warm caches. Prints the medians and their ratios, and exits
with 1 when a target is missed.
"""

import os
import selectors
import statistics
import subprocess
import sys
import time

WARM_UP = 3
TIME_TARGET = 1.3  # the demo's start-up over the bare program's, at most
MEMORY_TARGET_MIB = 10  # the demo's peak memory above the bare program's, at most


def start_once(command):
    """Returns (seconds until shown, maximum resident set in KiB) of one start of `command`."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    start = time.perf_counter()
    child = subprocess.Popen(
        command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL)
    with selectors.DefaultSelector() as waiting:
        waiting.register(child.stdout, selectors.EVENT_READ)
        line = child.stdout.readline() if waiting.select(timeout=30) else b""
    shown = time.perf_counter()
    if line != b"shown\n":
        child.kill()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    child.stdout.close()
    if line != b"shown\n" or child.returncode != 0:
        sys.exit(f"{' '.join(command)} did not report its window shown (exit code {child.returncode})")
    return shown - start, usage.ru_maxrss


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: startup.py DEMO BARE_WINDOW [RUNS]")
    programs = {
        "demo": [sys.argv[1]],
        "bare Qt window": [sys.argv[2]],
        "bare with text": [sys.argv[2], "text"],
    }
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 20
    times = {name: [] for name in programs}
    peaks = {name: [] for name in programs}
    for run in range(WARM_UP + runs):
        for name, program in programs.items():
            seconds, peak = start_once(program)
            if run >= WARM_UP:
                times[name].append(seconds)
                peaks[name].append(peak)

    ms = {name: statistics.median(t) * 1e3 for name, t in times.items()}
    mib = {name: statistics.median(p) / 1024 for name, p in peaks.items()}
    print(f"Start-up until the window is shown, medians of {runs} starts each")
    print(f"  {'':<16}{'time (ms)':>12}{'over bare':>12}{'max RSS (MiB)':>16}")
    for name in programs:
        print(f"  {name:<16}{ms[name]:12.1f}{ms[name] / ms['bare Qt window']:12.2f}"
              f"{mib[name]:16.1f}")
    ratio = ms["demo"] / ms["bare Qt window"]
    above = mib["demo"] - mib["bare Qt window"]
    ok_time, ok_memory = ratio <= TIME_TARGET, above <= MEMORY_TARGET_MIB
    print(f"  time, demo over bare: {ratio:.2f} (target <= {TIME_TARGET})  "
          f"{'ok' if ok_time else 'MISSED'}")
    print(f"  peak memory, demo above bare: {above:.1f} MiB (target <= {MEMORY_TARGET_MIB} MiB)  "
          f"{'ok' if ok_memory else 'MISSED'}")
    return 0 if ok_time and ok_memory else 1


if __name__ == "__main__":
    sys.exit(main())

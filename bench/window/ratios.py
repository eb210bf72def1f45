#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the window benchmark's figures and ratios from the medians of one run.

Reads the JSON that window_bench writes with --benchmark_out=FILE --benchmark_out_format=json
(and --benchmark_repetitions, so that medians exist). Exits with 1 when a target is missed, so a
script can tell; the figures are printed either way.
"""

import json
import sys

PASTE, BARE_SET, EXECUTE = "BM_WindowPaste", "BM_FloorBareLineEdit", "BM_FloorExecute_LINE"
BARE_PASTE, KEYSTROKE, PICK = "BM_BarePaste", "BM_WindowKeystroke", "BM_WindowPickSample"
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def medians(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    found = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            name = b["run_name"].split("/")[0]
            found[name] = b["real_time"] * TO_MS[b["time_unit"]]
    for name in (PASTE, BARE_SET, EXECUTE, BARE_PASTE, KEYSTROKE, PICK):
        if name not in found:
            sys.exit(f"no median for {name}: run with --benchmark_repetitions")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ratios.py WINDOW_BENCH.json")
    ms = medians(sys.argv[1])
    ok = True

    def verdict(good):
        nonlocal ok
        ok = ok and good
        return "ok" if good else "MISSED"

    floor = ms[BARE_SET] + ms[EXECUTE]
    print("The window, medians (ms), each until every control shows its new state")
    rows = [
        ("paste of 1 MiB into the edit box", ms[PASTE]),
        ("  floor: the text set into a bare line edit", ms[BARE_SET]),
        ("  floor: Execute_LINE, handlers that count", ms[EXECUTE]),
        ("  floor, both together", floor),
        ("  the paste into the bare line edit (Qt alone)", ms[BARE_PASTE]),
        ("one keystroke appended to sample line 4", ms[KEYSTROKE]),
        ("picking sample line 4", ms[PICK]),
    ]
    for label, value in rows:
        print(f"  {label:<50}{value:10.2f}")

    print("\nTargets")
    r = ms[PASTE] / floor
    print(f"  {'paste over its floor (<= 2)':<50}{r:10.2f}  {verdict(r <= 2.0)}")
    r = ms[PASTE] / ms[BARE_PASTE]
    print(f"  {'paste over the bare paste (for comparison)':<50}{r:10.2f}")
    for name, label in ((KEYSTROKE, "keystroke (< 2 ms)"), (PICK, "pick (< 2 ms)")):
        print(f"  {label:<50}{ms[name]:10.2f}  {verdict(ms[name] < 2.0)}")

    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

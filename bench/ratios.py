#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the line benchmarks' figures and ratios from the medians of one run.

Reads the JSON that watcher_bench writes with --benchmark_out=FILE --benchmark_out_format=json
(and --benchmark_repetitions, so that medians exist). Exits with 1 when a target is missed, so a
script can tell; the figures are printed either way.
"""

import json
import sys

SIZES = [64, 256, 1 << 10, 4 << 10, 64 << 10, 1 << 20, 8 << 20]
# The two mixes of lines each figure is taken on: like the window's sample lines, and like the
# command lines of Unix programs.
MIXES = ["sample", "unix"]
SPLITTER, CLASSIFIED, EXECUTE, ENGINE, PEER = (
    "BM_SplitLine", "BM_SplitAndClassify", "BM_Execute_LINE", "BM_Engine", "BM_Peer_split_unix")
VIEW_FLOOR, INTERFACE_FLOOR = "BM_ViewFloor", "BM_InterfaceFloor"
TWO_PASSES = "BM_SplitThenClassify"
NAMES = {SPLITTER: "SplitLine", CLASSIFIED: "split+classify", TWO_PASSES: "split, classify",
         EXECUTE: "Execute_LINE",
         ENGINE: "engine", VIEW_FLOOR: "view floor", INTERFACE_FLOOR: "interface floor",
         PEER: "split_unix (peer)"}


# Each of ours against the peer, at a size, on a mix; None where there is no target.
def target(name, mix, size):
    if name == ENGINE:
        if mix == "unix":
            return 2.0 if size < 1 << 10 else 2.5
        return 1.5 if size < 1 << 10 else 1.75
    return {SPLITTER: 4.0, CLASSIFIED: 3.5}.get(name)


TARGET_TEXT = ("SplitLine >= 4, split+classify >= 3.5; the engine >= 2 below 1 KiB and >= 2.5 "
               "from 1 KiB on Unix-style lines, >= 1.5 and >= 1.75 on sample-like lines; "
               "Execute_LINE for comparison")
# Time over its floor, at every size on both mixes.
FLOORS = [(ENGINE, VIEW_FLOOR, 1.2), (EXECUTE, INTERFACE_FLOOR, 1.15)]
MANY, PREPARED, MEMORY = "BM_ManyWatchedNames", "BM_PreparedManyNames", "BM_MemoryAfterHugeLine"
CHECK, CHECK_FLOOR = "BM_ListCheck", "BM_ListCheckFloor"
NAME_COUNTS = [11, 1000, 100000]
NAME_SIZES = [64, 64 << 10, 1 << 20]


def size_label(size):
    if size >= 1 << 20:
        return f"{size >> 20} MiB"
    return f"{size >> 10} KiB" if size >= 1 << 10 else f"{size} B"


# "BM_SplitLine/unix/64" -> ("BM_SplitLine", "unix", (64,));
# "BM_ManyWatchedNames/11/64" -> ("BM_ManyWatchedNames", "", (11, 64))
def key_of(run_name):
    parts = run_name.split("/")
    mix = parts[1] if len(parts) > 2 and not parts[1].isdigit() else ""
    numbers = tuple(int(p) for p in parts[1:] if p.isdigit())
    return parts[0], mix, numbers


def read(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    medians, single = {}, {}
    for b in report["benchmarks"]:
        key = key_of(b["run_name"])
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            medians[key] = b
        elif b.get("run_type") == "iteration":
            single[key] = b
    wanted = [(n, m, (s,)) for n in NAMES for m in MIXES for s in SIZES]
    wanted += [(b, "", (c, s)) for b in (MANY, PREPARED) for c in NAME_COUNTS for s in NAME_SIZES]
    wanted += [(b, "", (c,)) for b in (CHECK, CHECK_FLOOR) for c in NAME_COUNTS]
    missing = [w for w in wanted if w not in medians]
    if missing:
        name, mix, numbers = missing[0]
        shown = "/".join([name] + ([mix] if mix else []) + [str(n) for n in numbers])
        sys.exit(f"no median for {shown}: run with --benchmark_repetitions")
    return medians, single


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ratios.py BENCH.json")
    medians, single = read(sys.argv[1])
    bps = {key: b["bytes_per_second"] for key, b in medians.items() if "bytes_per_second" in b}
    ok = True

    def verdict(good):
        nonlocal ok
        ok = ok and good
        return "ok" if good else "MISSED"

    def line_bps(name, mix, size):
        return bps[(name, mix, (size,))]

    for mix in MIXES:
        print(f"{mix} lines: median bytes per second (MiB/s)")
        print(f"{'size':>8}" + "".join(f"{NAMES[n]:>18}" for n in NAMES))
        for s in SIZES:
            print(f"{size_label(s):>8}"
                  + "".join(f"{line_bps(n, mix, s) / (1 << 20):>18.1f}" for n in NAMES))
        print()

    print(f"Against the peer, at each size (targets: {TARGET_TEXT})")
    print(f"  {'':<16}{'':>8}" + "".join(f"{mix:>8}{'':<8}" for mix in MIXES))
    for name in (SPLITTER, CLASSIFIED, ENGINE, VIEW_FLOOR, EXECUTE, INTERFACE_FLOOR):
        for s in SIZES:
            cells = ""
            for mix in MIXES:
                r = line_bps(name, mix, s) / line_bps(PEER, mix, s)
                goal = target(name, mix, s)
                cells += f"{r:8.2f}  {verdict(r >= goal) if goal else '':<6}"
            print(f"  {NAMES[name]:<16}{size_label(s):>8}{cells}")

    for name, floor, most in FLOORS:
        print(f"\nTime of {NAMES[name]} over its {NAMES[floor]} (target <= {most})")
        print(f"  {'':>8}" + "".join(f"{mix:>8}{'':<8}" for mix in MIXES))
        for s in SIZES:
            cells = ""
            for mix in MIXES:
                r = line_bps(floor, mix, s) / line_bps(name, mix, s)
                cells += f"{r:8.2f}  {verdict(r <= most):<6}"
            print(f"  {size_label(s):>8}{cells}")

    print("\nSplitting and classifying in one pass, time over two passes (kept where below 1)")
    print(f"  {'':>8}" + "".join(f"{mix:>8}" for mix in MIXES))
    for s in SIZES:
        print(f"  {size_label(s):>8}" + "".join(
            f"{line_bps(TWO_PASSES, mix, s) / line_bps(CLASSIFIED, mix, s):8.2f}"
            for mix in MIXES))

    # Time per byte is the inverse of bytes per second.
    print("\nTime per byte, 8 MiB over 64 KiB (target <= 1.3 for SplitLine; the rest for "
          "comparison)")
    print(f"  {'':<18}" + "".join(f"{mix:>8}{'':<8}" for mix in MIXES))
    for name in NAMES:
        cells = ""
        for mix in MIXES:
            r = line_bps(name, mix, 64 << 10) / line_bps(name, mix, 8 << 20)
            cells += f"{r:8.2f}  {verdict(r <= 1.3) if name == SPLITTER else '':<6}"
        print(f"  {NAMES[name]:<18}{cells}")

    print("\nMany watched names on sample-like lines, time per line (µs) and over 11 names "
          "(targets: the engine's prepared lists, 100,000 <= 1.5 x 11 at 64 B and 64 KiB; "
          "the component, 100,000 <= 3 x 11 at 1 MiB)")
    for bench, label in ((PREPARED, "engine, prepared once"), (MANY, "component")):
        print(f"  {label}")
        for s in NAME_SIZES:
            base = medians[(bench, "", (NAME_COUNTS[0], s))]["real_time"]
            cells = ""
            for count in NAME_COUNTS:
                t = medians[(bench, "", (count, s))]["real_time"]
                cells += f"  {count:>7}: {t:10.2f} {t / base:6.2f}"
            last = medians[(bench, "", (NAME_COUNTS[-1], s))]["real_time"] / base
            goal = 1.5 if bench == PREPARED and s < 1 << 20 else (
                3.0 if bench == MANY and s == 1 << 20 else None)
            print(f"    {size_label(s):>7}{cells}  {verdict(last <= goal) if goal else ''}")

    print("\nThe component's check of its public lists on each evaluation "
          "(PreparedWatch::StillHolds) over a memcmp of each name (target <= 1.1)")
    for count in NAME_COUNTS:
        t = medians[(CHECK, "", (count,))]["real_time"]
        floor = medians[(CHECK_FLOOR, "", (count,))]["real_time"]
        print(f"  {count:>7} names  {t:10.3f} µs  over {floor:10.3f} µs  {t / floor:6.2f}  "
              f"{verdict(t / floor <= 1.1)}")

    memory = single.get((MEMORY, "", ())) or medians.get((MEMORY, "", ()))
    if memory:
        print("\nOne line of 32 million one-letter words, then a short line: peak resident size "
              f"{memory['peak_rss_MiB']:.0f} MiB; the component holds "
              f"{memory['after_huge_MiB']:.0f} MiB after the huge line and "
              f"{memory['after_short_KiB']:.1f} KiB after the short one")

    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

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
SPLITTER, CLASSIFIED, EXECUTE, PEER = (
    "BM_SplitLine", "BM_SplitAndClassify", "BM_Execute_LINE", "BM_Peer_split_unix")
NAMES = {SPLITTER: "SplitLine", CLASSIFIED: "split+classify", EXECUTE: "Execute_LINE",
         PEER: "split_unix (peer)"}


# Each of ours against the peer, at a size, on either mix.
def target(name, size):
    if name == EXECUTE:
        return 1.8 if size < 1 << 10 else 2.0
    return {SPLITTER: 4.0, CLASSIFIED: 3.5}[name]


TARGET_TEXT = "SplitLine >= 4, split+classify >= 3.5, Execute_LINE >= 1.8 below 1 KiB and >= 2 above"
MANY, MEMORY = "BM_ManyWatchedNames", "BM_MemoryAfterHugeLine"
NAME_COUNTS = [11, 1000, 100000]


def size_label(size):
    if size >= 1 << 20:
        return f"{size >> 20} MiB"
    return f"{size >> 10} KiB" if size >= 1 << 10 else f"{size} B"


# "BM_SplitLine/unix/64" -> ("BM_SplitLine", "unix", 64); "BM_ManyWatchedNames/11" -> (.., "", 11)
def key_of(run_name):
    parts = run_name.split("/")
    mix = parts[1] if len(parts) > 2 and not parts[1].isdigit() else ""
    numbers = [p for p in parts[1:] if p.isdigit()]
    return parts[0], mix, int(numbers[0]) if numbers else 0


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
    wanted = [(n, m, s) for n in NAMES for m in MIXES for s in SIZES]
    wanted += [(MANY, "", c) for c in NAME_COUNTS]
    missing = [w for w in wanted if w not in medians]
    if missing:
        sys.exit(f"no median for {'/'.join(str(p) for p in missing[0] if p != '')}: "
                 "run with --benchmark_repetitions")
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

    for mix in MIXES:
        print(f"{mix} lines: median bytes per second (MiB/s)")
        print(f"{'size':>8}" + "".join(f"{NAMES[n]:>20}" for n in NAMES))
        for s in SIZES:
            print(f"{size_label(s):>8}"
                  + "".join(f"{bps[(n, mix, s)] / (1 << 20):>20.1f}" for n in NAMES))
        print()

    print(f"Against the peer, at each size (targets: {TARGET_TEXT})")
    print(f"  {'':<16}{'':>8}" + "".join(f"{mix:>8}{'':<8}" for mix in MIXES))
    for name in (SPLITTER, CLASSIFIED, EXECUTE):
        for s in SIZES:
            cells = ""
            for mix in MIXES:
                r = bps[(name, mix, s)] / bps[(PEER, mix, s)]
                cells += f"{r:8.2f}  {verdict(r >= target(name, s)):<6}"
            print(f"  {NAMES[name]:<16}{size_label(s):>8}{cells}")

    # Time per byte is the inverse of bytes per second.
    print("\nTime per byte, 8 MiB over 64 KiB (target <= 1.3 for ours; the peer for comparison)")
    print(f"  {'':<18}" + "".join(f"{mix:>8}{'':<8}" for mix in MIXES))
    for name in NAMES:
        cells = ""
        for mix in MIXES:
            r = bps[(name, mix, 64 << 10)] / bps[(name, mix, 8 << 20)]
            cells += f"{r:8.2f}  {verdict(r <= 1.3) if name != PEER else '':<6}"
        print(f"  {NAMES[name]:<18}{cells}")

    print("\nExecute_LINE on 1 MiB sample lines with many watched names "
          "(target: 100,000 <= 3 x 11)")
    base = medians[(MANY, "", NAME_COUNTS[0])]["real_time"]
    for count in NAME_COUNTS:
        t = medians[(MANY, "", count)]["real_time"]
        r = t / base
        mark = verdict(r <= 3.0) if count == NAME_COUNTS[-1] else ""
        print(f"  {count:>7} names  {t:9.2f} ms  {r:6.2f}  {mark}")

    memory = single.get((MEMORY, "", 0)) or medians.get((MEMORY, "", 0))
    if memory:
        print("\nOne line of 32 million one-letter words, then a short line: peak resident size "
              f"{memory['peak_rss_MiB']:.0f} MiB; the component holds "
              f"{memory['after_huge_MiB']:.0f} MiB after the huge line and "
              f"{memory['after_short_KiB']:.1f} KiB after the short one")

    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

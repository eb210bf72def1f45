#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the line benchmarks' figures and ratios from the medians of one run.

Reads the JSON that watcher_bench writes with --benchmark_out=FILE --benchmark_out_format=json
(and --benchmark_repetitions, so that medians exist). Exits with 1 when a target is missed, so a
script can tell; the figures are printed either way.
"""

import json
import sys

SIZES = [64, 256, 4 << 10, 64 << 10, 1 << 20, 8 << 20]
SPLITTER, CLASSIFIED, EXECUTE, PEER = (
    "BM_SplitLine", "BM_SplitAndClassify", "BM_Execute_LINE", "BM_Peer_split_unix")
NAMES = {SPLITTER: "SplitLine", CLASSIFIED: "split+classify", EXECUTE: "Execute_LINE",
         PEER: "split_unix (peer)"}
# Each of ours against the peer, at every size.
TARGETS = {SPLITTER: 4.0, CLASSIFIED: 3.5, EXECUTE: 2.0}
MANY, MEMORY = "BM_ManyWatchedNames", "BM_MemoryAfterHugeLine"
NAME_COUNTS = [11, 1000, 100000]


def size_label(size):
    if size >= 1 << 20:
        return f"{size >> 20} MiB"
    return f"{size >> 10} KiB" if size >= 1 << 10 else f"{size} B"


def read(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    medians, single = {}, {}
    for b in report["benchmarks"]:
        name, _, arg = b["run_name"].partition("/")
        arg = int(arg.split("/")[0]) if arg and arg[0].isdigit() else 0
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            medians[(name, arg)] = b
        elif b.get("run_type") == "iteration":
            single[(name, arg)] = b
    wanted = [(n, s) for n in NAMES for s in SIZES] + [(MANY, c) for c in NAME_COUNTS]
    missing = [w for w in wanted if w not in medians]
    if missing:
        sys.exit(f"no median for {missing[0][0]}/{missing[0][1]}: run with --benchmark_repetitions")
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

    print("Median bytes per second (MiB/s)")
    print(f"{'size':>8}" + "".join(f"{NAMES[n]:>20}" for n in NAMES))
    for s in SIZES:
        print(f"{size_label(s):>8}" + "".join(f"{bps[(n, s)] / (1 << 20):>20.1f}" for n in NAMES))

    print("\nAgainst the peer, at each size (targets: "
          + ", ".join(f"{NAMES[n]} >= {t}" for n, t in TARGETS.items()) + ")")
    for name, target in TARGETS.items():
        for s in SIZES:
            r = bps[(name, s)] / bps[(PEER, s)]
            print(f"  {NAMES[name]:<16}{size_label(s):>8}  {r:6.2f}  {verdict(r >= target)}")

    # Time per byte is the inverse of bytes per second.
    print("\nTime per byte, 8 MiB over 64 KiB (target <= 1.3 for ours; the peer for comparison)")
    for name in NAMES:
        r = bps[(name, 64 << 10)] / bps[(name, 8 << 20)]
        mark = verdict(r <= 1.3) if name != PEER else ""
        print(f"  {NAMES[name]:<18}  {r:6.2f}  {mark}")

    print("\nExecute_LINE on 1 MiB lines with many watched names (target: 100,000 <= 3 x 11)")
    base = medians[(MANY, NAME_COUNTS[0])]["real_time"]
    for count in NAME_COUNTS:
        t = medians[(MANY, count)]["real_time"]
        r = t / base
        mark = verdict(r <= 3.0) if count == NAME_COUNTS[-1] else ""
        print(f"  {count:>7} names  {t:9.2f} ms  {r:6.2f}  {mark}")

    memory = single.get((MEMORY, 0)) or medians.get((MEMORY, 0))
    if memory:
        print("\nOne line of 32 million one-letter words, then a short line: peak resident size "
              f"{memory['peak_rss_MiB']:.0f} MiB; the component holds "
              f"{memory['after_huge_MiB']:.0f} MiB after the huge line and "
              f"{memory['after_short_KiB']:.1f} KiB after the short one")

    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

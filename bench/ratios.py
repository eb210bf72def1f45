#!/usr/bin/env python3
"""Prints the line benchmarks' ratios from the medians of one run.

Reads the JSON that watcher_bench writes with --benchmark_out=FILE --benchmark_out_format=json
(and --benchmark_repetitions, so that medians exist). Exits with 1 when a target is missed, so a
script can tell; the figures are printed either way.
"""

import json
import sys

SIZES = [4 << 10, 64 << 10, 1 << 20, 8 << 20]
SPLITTER, EXECUTE, PEER = "BM_SplitLine", "BM_Execute_LINE", "BM_Peer_split_unix"
NAMES = {SPLITTER: "SplitLine", EXECUTE: "Execute_LINE", PEER: "split_unix (peer)"}


def size_label(size):
    return f"{size >> 20} MiB" if size >= 1 << 20 else f"{size >> 10} KiB"


def medians(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    found = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            name, _, arg = b["run_name"].partition("/")
            found[(name, int(arg))] = b["bytes_per_second"]
    missing = [(n, s) for n in NAMES for s in SIZES if (n, s) not in found]
    if missing:
        sys.exit(f"no median for {missing[0][0]}/{missing[0][1]}: run with --benchmark_repetitions")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ratios.py BENCH.json")
    bps = medians(sys.argv[1])
    ok = True

    def verdict(good):
        nonlocal ok
        ok = ok and good
        return "ok" if good else "MISSED"

    print("Median bytes per second (MiB/s)")
    print(f"{'size':>8}" + "".join(f"{NAMES[n]:>20}" for n in NAMES))
    for s in SIZES:
        print(f"{size_label(s):>8}" + "".join(f"{bps[(n, s)] / (1 << 20):>20.1f}" for n in NAMES))

    print("\nAgainst the peer, at each size (targets: SplitLine >= 4, Execute_LINE >= 1.5)")
    for name, target in ((SPLITTER, 4.0), (EXECUTE, 1.5)):
        for s in SIZES:
            r = bps[(name, s)] / bps[(PEER, s)]
            print(f"  {NAMES[name]:<14}{size_label(s):>8}  {r:6.2f}  {verdict(r >= target)}")

    # Time per byte is the inverse of bytes per second.
    print("\nTime per byte, 8 MiB over 64 KiB (target <= 1.3 for ours; the peer for comparison)")
    for name in NAMES:
        r = bps[(name, 64 << 10)] / bps[(name, 8 << 20)]
        mark = verdict(r <= 1.3) if name != PEER else ""
        print(f"  {NAMES[name]:<18}  {r:6.2f}  {mark}")

    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

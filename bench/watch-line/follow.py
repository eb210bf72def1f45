#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""watch-line --follow: how many new processes it reports with the arguments they were started
with, and what following costs, measured in one run.

usage: follow.py WATCH_LINE EXEC_BURSTS LINGER LINGER_DYNAMIC [EXECS]

EXEC_BURSTS (ExecBursts.cpp) starts processes `PROGRAM ... Mode=N` with a distinct N each, 200 at
once, each burst once the last has ended, and says which N each process ID has. LINGER
(Linger.cpp) lives for as many milliseconds as it is told; it is linked statically, and
LINGER_DYNAMIC, the same program, dynamically, as most programs are: its start opens the dynamic
loader, which wakes a scan. watch-line follows with --json and
watches Mode alone; a process counts as caught when a record has its process ID and the arguments
it was started with, every one after the program's path. The catch rates:
  - 10,000 processes that live 20 ms, by the kernel's process events;
  - 1,000 processes that live 300 ms, by scanning every 100 ms;
  - 1,000 processes that live 20 ms, by scanning every 100 ms, linked dynamically, and linked
    statically (no target: only a scan at its time catches such a process outside the folders of
    the system's programs);
  - 10,000 runs of /bin/true, which ends at once, by the kernel's process events.
CPU is the time the kernel accounts to watch-line (user and system) over 10 seconds in which this
script starts nothing, by the kernel's events and by scanning every 100 ms with at least 300
processes running (lingering ones are added to make up the number); what other users of the machine
start meanwhile counts, and is shown as the processes seen. Memory is watch-line's resident set after
10,000, 100,000 and EXECS (1,000,000 unless given) runs of LINGER 0, four drivers at once.
Prints the figures, and exits with 1 when a target is missed or could not be measured.
"""

import json
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

from followed import cpu_seconds, figures_line, print_load_average, status_kib, verdict

EVENTS_20MS_TARGET = 0.999
SCAN_300MS_TARGET = 0.95
# Three times what scanning caught before a program's opening woke it (bench/README.md).
SCAN_20MS_TARGET = 0.50
EVENTS_TRUE_TARGET = 0.90
EVENTS_CPU_TARGET = 0.005  # of one core
SCAN_CPU_TARGET = 0.03
SCAN_RUNNING = 300  # processes running while scanning is measured, at least
MEMORY_GROWTH_TARGET_KIB = 1024  # after EXECS runs over after 10,000, at most
EVENTS_LINE = ("watch-line: following new processes through the kernel's process events, "
               "as --via asks")


class Following:
    """A running watch-line --follow, from the line that says how it follows to its figures."""

    def __init__(self, watch_line, options, out):
        # The kernel's events are asked for by name: through eBPF, which would come first, is
        # measured beside them by every_exec.py.
        way = [] if "--interval" in options else ["--via", "events"]
        command = [watch_line, "--follow", *way, "--json", "--params", "Mode", "--switches", "",
                   *options]
        self.process = subprocess.Popen(command, stdout=out, stderr=subprocess.PIPE, text=True)
        self.mode = self.process.stderr.readline().rstrip("\n")

    def cpu_seconds(self):
        return cpu_seconds(self.process.pid)

    def resident_kib(self):
        return status_kib(self.process.pid, "VmRSS")

    def stop(self):
        """Ends it as a user would, and gives its figures' line."""
        self.process.send_signal(signal.SIGTERM)
        _, err = self.process.communicate()
        return figures_line(err)


def seen(figures):
    match = re.search(r"(\d+) processes seen", figures)
    return int(match.group(1)) if match else 0


def catch_rate(watch_line, exec_bursts, options, count, program):
    """The fraction of `count` processes `program ... Mode=N` reported exactly, with every field
    known, and the figures' line; or None with the reason when the way asked for is refused."""
    first = random.randrange(10**9)
    expected_program = os.path.realpath(program[0])
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as started:
        following = Following(watch_line, options, out)
        if "--interval" not in options and following.mode != EVENTS_LINE:
            following.stop()
            return None, following.mode
        subprocess.run([exec_bursts, str(first), str(count), *program], stdout=started,
                       check=True)
        time.sleep(1)  # what it still reads
        figures = following.stop()
        out.seek(0)
        records = {}
        for line in out:
            record = json.loads(line)
            records[record["pid"]] = record
        started.seek(0)
        exact = complete = 0
        for line in started:
            n, pid = line.split()
            record = records.get(int(pid))
            if record and record["entries"][1:] == [*program[1:], f"Mode={n}"]:
                exact += 1
                complete += record["exe"] == expected_program and record["uid"] is not None
        return (exact / count, complete / count, figures), None


def idle_cpu(watch_line, options, seconds=10):
    with open(os.devnull, "w") as sink:
        following = Following(watch_line, options, sink)
        time.sleep(1)
        before = following.cpu_seconds()
        time.sleep(seconds)
        used = following.cpu_seconds() - before
        return used / seconds, following.mode, following.stop()


def running_processes():
    return sum(name.isdigit() for name in os.listdir("/proc"))


def memory(watch_line, exec_bursts, linger, execs):
    """watch-line's resident set after each number of runs of `linger 0`, and its figures."""
    drivers = 4
    with open(os.devnull, "w") as sink:
        following = Following(watch_line, [], sink)
        if following.mode != EVENTS_LINE:
            following.stop()
            return None, following.mode
        done = 0
        sizes = []
        for upto in (10_000, 100_000, execs):
            share = (upto - done) // drivers
            runs = [subprocess.Popen([exec_bursts, str(done + i * share), str(share), linger, "0"],
                                     stdout=sink) for i in range(drivers)]
            for run in runs:
                run.wait()
            done += share * drivers
            time.sleep(1)
            sizes.append((done, following.resident_kib()))
        return (sizes, following.stop()), None


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit("usage: follow.py WATCH_LINE EXEC_BURSTS LINGER LINGER_DYNAMIC [EXECS]")
    watch_line, exec_bursts, linger, linger_dynamic = sys.argv[1:5]
    execs = int(sys.argv[5]) if len(sys.argv) == 6 else 1_000_000
    ok = True
    print_load_average()

    print(f"\n{'caught with their arguments':44} {'exact':>8} {'all fields':>11}  target")
    cases = [
        ("10,000 living 20 ms, by events", [], 10_000, [linger, "20"], EVENTS_20MS_TARGET),
        ("1,000 living 300 ms, scanning every 100 ms", ["--interval", "100"], 1_000,
         [linger, "300"], SCAN_300MS_TARGET),
        ("1,000 living 20 ms, dynamic, scanning", ["--interval", "100"], 1_000,
         [linger_dynamic, "20"], SCAN_20MS_TARGET),
        ("1,000 living 20 ms, static, scanning", ["--interval", "100"], 1_000, [linger, "20"],
         None),
        ("10,000 of /bin/true, by events", [], 10_000, ["/bin/true"], EVENTS_TRUE_TARGET),
    ]
    for name, options, count, program, target in cases:
        caught, refused = catch_rate(watch_line, exec_bursts, options, count, program)
        if caught is None:
            print(f"{name:44} not measured: {refused}")
            ok = False
            continue
        exact, complete, figures = caught
        if target is None:
            print(f"{name:44} {exact:8.2%} {complete:11.2%}  none\n{'':44} {figures}")
            continue
        ok = ok and exact >= target
        print(f"{name:44} {exact:8.2%} {complete:11.2%}  at least {target:.1%}: "
              f"{verdict(exact >= target)}\n{'':44} {figures}")

    print(f"\n{'CPU while nothing starts, of one core':44} {'used':>8}  target")
    lingering = []
    try:
        for name, options, target in (("by events", [], EVENTS_CPU_TARGET),
                                      ("scanning every 100 ms", ["--interval", "100"],
                                       SCAN_CPU_TARGET)):
            if options:
                missing = max(0, SCAN_RUNNING - running_processes())
                lingering = [subprocess.Popen([linger, "600000"]) for _ in range(missing)]
                name += f", {running_processes()} processes"
            used, mode, figures = idle_cpu(watch_line, options)
            if not options and mode != EVENTS_LINE:
                print(f"{name:44} not measured: {mode}")
                ok = False
                continue
            ok = ok and used <= target
            print(f"{name:44} {used:8.2%}  at most {target:.1%}: {verdict(used <= target)}"
                  f" ({seen(figures)} processes of others seen meanwhile)")
    finally:
        for process in lingering:
            process.kill()
            process.wait()

    print(f"\n{'resident set after runs of linger 0':44} {'KiB':>8}")
    measured, refused = memory(watch_line, exec_bursts, linger, execs)
    if measured is None:
        print(f"{'by events':44} not measured: {refused}")
        return 1
    sizes, figures = measured
    for done, size in sizes:
        print(f"{done:44,} {size:8}")
    growth = sizes[-1][1] - sizes[0][1]
    ok = ok and growth <= MEMORY_GROWTH_TARGET_KIB
    print(f"{'':44} {figures}\ngrowth after {sizes[0][0]:,}: {growth} KiB, at most "
          f"{MEMORY_GROWTH_TARGET_KIB} KiB: {verdict(growth <= MEMORY_GROWTH_TARGET_KIB)}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

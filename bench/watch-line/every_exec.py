#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""watch-line --follow through eBPF beside the kernel's process events: whether every program start
is reported with the arguments it was started with, what it costs, and what a flood of huge
command lines does to it.

usage: every_exec.py WATCH_LINE EXEC_BURSTS LINGER SCRUB [EXECS]

Two followers run at once on each driver, `--via bpf` and `--via events`, each with --json and
watching Mode and Password, their output to a file; so each way's figure is taken on the same
processes, under the same load. EXEC_BURSTS (ExecBursts.cpp) starts `PROGRAM ... Mode=N`, 200 at
once, LINGER (Linger.cpp) lives as many milliseconds as it is told, SCRUB (Scrub.cpp) overwrites its
arguments at once and then lingers. A process counts when a record has its process ID and the
arguments it was started with, every one after the program's path. The targets:
  - 10,000 runs of /bin/true Marked=yes: at least 99.9 % reported exactly, on a quiet machine and
    with a busy loop on every core; CPU time of the follower per 10,000 program starts it saw
    (these and others' meanwhile) at most 0.5 s;
  - 300 wrappers `sh -c 'exec /bin/true Step=second $0' Mode=N`: each of the two programs reported
    once with its own arguments;
  - 300 runs of SCRUB, under the busy loops: 300 reported with the arguments they were started with;
  - blinding: 50 processes of 50,000 Password= arguments each, 20 ms apart, while 2,000 processes
    of 20 ms run: at least 99.9 % of the 2,000, and the follower's peak resident set at most 64 MiB
    above what it was idle;
  - memory flat over EXECS runs of LINGER 0 (1,000,000 unless given), four drivers at once: the
    resident set after EXECS at most 1 MiB above that after 10,000.
Prints the figures, and exits with 1 when a target of the eBPF way is missed or could not be
measured; the connector's figures are for comparison.
"""

import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from followed import cpu_seconds, figures_line, print_load_average, status_kib, verdict

CATCH_TARGET = 0.999
CPU_PER_10000_TARGET = 0.5
BLINDING_MEMORY_TARGET_KIB = 64 * 1024
MEMORY_GROWTH_TARGET_KIB = 1024
WAYS = ("bpf", "events")
MODE_LINES = {
    "bpf": "watch-line: following new processes through eBPF at each exec, as --via asks",
    "events": "watch-line: following new processes through the kernel's process events, "
              "as --via asks",
}
# A record longer than this is not parsed: one of the blinding processes is only counted.
LONG_RECORD = 100_000


class Follower:
    """A running watch-line --follow --via WAY, from the line that says how it follows to its
    figures."""

    def __init__(self, watch_line, way):
        self.out = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen(
            [watch_line, "--follow", "--via", way, "--json", "--params", "Mode,Password",
             "--switches", ""], stdout=self.out, stderr=subprocess.PIPE, text=True)
        self.mode = self.process.stderr.readline().rstrip("\n")
        self.refused = None if self.mode == MODE_LINES[way] else self.mode

    def cpu_seconds(self):
        return cpu_seconds(self.process.pid)

    def kib(self, field):
        return status_kib(self.process.pid, field)

    def stop(self):
        """Ends it as a user would; gives its figures' line and the arguments of each process's
        reports, with how many records were too long to be parsed."""
        self.process.send_signal(signal.SIGTERM)
        _, err = self.process.communicate()
        self.out.seek(0)
        reports = {}
        long_records = 0
        self.longest = 0
        for line in self.out:
            self.longest = max(self.longest, len(line))
            if len(line) > LONG_RECORD:
                long_records += '"Password=49999"' in line
                continue
            pid = int(re.search(r'"pid":(\d+)', line).group(1))
            entries = re.search(r'"entries":(\[.*?\]),"params"', line).group(1)
            reports.setdefault(pid, []).append(entries)
        self.out.close()
        return figures_line(err), reports, long_records


def exact(reports, pid, arguments):
    """How many reports of `pid` have exactly `arguments` after the program's path."""
    tail = "".join("," + json.dumps(argument, ensure_ascii=False) for argument in arguments) + "]"
    return sum(report.endswith(tail) and report.count('","') == len(arguments)
               for report in reports.get(pid, []))


def followers(watch_line):
    """Both ways' followers, or None with the reason the eBPF way is refused."""
    started = {way: Follower(watch_line, way) for way in WAYS}
    if started["bpf"].refused:
        for follower in started.values():
            follower.stop()
        return None, started["bpf"].refused
    return started, None


def run_bursts(exec_bursts, first, count, program):
    """Runs the driver; gives each N with the process ID it got."""
    done = subprocess.run([exec_bursts, str(first), str(count), *program], capture_output=True,
                          text=True, check=True)
    return [tuple(map(int, line.split())) for line in done.stdout.splitlines()]


class BusyLoops:
    """A busy loop on every core, while in its block."""

    def __enter__(self):
        self.loops = [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"])
                      for _ in range(os.cpu_count())]
        return self

    def __exit__(self, *_):
        for loop in self.loops:
            loop.kill()
            loop.wait()


def catch_true(watch_line, exec_bursts, busy):
    started, refused = followers(watch_line)
    if started is None:
        return None, refused
    cpu = {way: follower.cpu_seconds() for way, follower in started.items()}
    if busy:
        with BusyLoops():
            ran = run_bursts(exec_bursts, 0, 10_000, ["/bin/true", "Marked=yes"])
    else:
        ran = run_bursts(exec_bursts, 0, 10_000, ["/bin/true", "Marked=yes"])
    time.sleep(1)  # what they still read
    results = {}
    for way, follower in started.items():
        used = follower.cpu_seconds() - cpu[way]
        figures, reports, _ = follower.stop()
        caught = sum(exact(reports, pid, ["Marked=yes", f"Mode={n}"]) > 0 for n, pid in ran)
        # Every program start on the machine costs the follower, these drivers' or not.
        seen = int(re.search(r"(\d+) processes seen", figures).group(1))
        results[way] = (caught / len(ran), used * 10_000 / max(seen, 1), figures)
    return results, None


def catch_wrappers(watch_line, exec_bursts):
    started, refused = followers(watch_line)
    if started is None:
        return None, refused
    script = "exec /bin/true Step=second $0"
    ran = run_bursts(exec_bursts, 0, 300, ["/bin/sh", "-c", script])
    time.sleep(1)
    results = {}
    for way, follower in started.items():
        figures, reports, _ = follower.stop()
        once = 0
        for n, pid in ran:
            first = exact(reports, pid, ["-c", f'"{script}"', f"Mode={n}"])
            second = exact(reports, pid, ["Step=second", f"Mode={n}"])
            once += first == 1 and second == 1 and len(reports.get(pid, [])) == 2
        results[way] = (once, len(ran), figures)
    return results, None


def catch_scrubbed(watch_line, exec_bursts, scrub):
    started, refused = followers(watch_line)
    if started is None:
        return None, refused
    with BusyLoops():
        ran = run_bursts(exec_bursts, 0, 300, [scrub, "20"])
    time.sleep(1)
    results = {}
    for way, follower in started.items():
        figures, reports, _ = follower.stop()
        caught = sum(exact(reports, pid, ["20", f"Mode={n}"]) > 0 for n, pid in ran)
        results[way] = (caught, len(ran), figures)
    return results, None


def blinding(watch_line, exec_bursts, linger):
    started, refused = followers(watch_line)
    if started is None:
        return None, refused
    time.sleep(1)
    idle = {way: follower.kib("VmRSS") for way, follower in started.items()}
    passwords = [f"Password={i}" for i in range(50_000)]
    driver = subprocess.Popen([exec_bursts, "0", "2000", linger, "20"], stdout=subprocess.PIPE,
                              text=True)
    blinders = []
    for _ in range(50):
        blinders.append(subprocess.Popen([linger, "20", *passwords]))
        time.sleep(0.02)
    out, _ = driver.communicate()
    for blinder in blinders:
        blinder.wait()
    ran = [tuple(map(int, line.split())) for line in out.splitlines()]
    # The blinders' reports take a while to write; the figures come once they are written.
    time.sleep(3)
    results = {}
    for way, follower in started.items():
        peak = follower.kib("VmHWM") - idle[way]
        figures, reports, long_records = follower.stop()
        caught = sum(exact(reports, pid, ["20", f"Mode={n}"]) > 0 for n, pid in ran)
        results[way] = (caught / len(ran), peak, long_records, figures)
    return results, None


def memory(watch_line, exec_bursts, linger, execs):
    started, refused = followers(watch_line)
    if started is None:
        return None, refused
    drivers = 4
    done = 0
    sizes = {way: [] for way in WAYS}
    with open(os.devnull, "w") as sink:
        for upto in (10_000, 100_000, execs):
            share = (upto - done) // drivers
            runs = [subprocess.Popen([exec_bursts, str(done + i * share), str(share), linger, "0"],
                                     stdout=sink) for i in range(drivers)]
            for run in runs:
                run.wait()
            done += share * drivers
            time.sleep(1)
            for way, follower in started.items():
                sizes[way].append((done, follower.kib("VmRSS")))
    results = {}
    for way, follower in started.items():
        figures, _, _ = follower.stop()
        results[way] = (sizes[way], follower.longest, figures)
    return results, None


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit("usage: every_exec.py WATCH_LINE EXEC_BURSTS LINGER SCRUB [EXECS]")
    watch_line, exec_bursts, linger, scrub = sys.argv[1:5]
    execs = int(sys.argv[5]) if len(sys.argv) == 6 else 1_000_000
    print_load_average()
    ok = True
    row = "{:52} {:>14} {:>14}  {}"
    print("\nEvery exec, through eBPF beside the kernel's process events (the connector)")
    print(row.format("", "bpf", "events", "target (bpf)"))

    for busy in (False, True):
        name = "10,000 /bin/true, exact" + (", busy loop on every core" if busy else ", quiet")
        results, refused = catch_true(watch_line, exec_bursts, busy)
        if results is None:
            print(f"{name:52} not measured: {refused}")
            return 1
        met = results["bpf"][0] >= CATCH_TARGET
        ok = ok and met
        print(row.format(name, f"{results['bpf'][0]:.2%}", f"{results['events'][0]:.2%}",
                         f"at least {CATCH_TARGET:.1%}: {verdict(met)}"))
        if not busy:
            cpu_met = results["bpf"][1] <= CPU_PER_10000_TARGET
            ok = ok and cpu_met
            print(row.format("CPU seconds of the follower per 10,000 seen",
                             f"{results['bpf'][1]:.2f}", f"{results['events'][1]:.2f}",
                             f"at most {CPU_PER_10000_TARGET}: {verdict(cpu_met)}"))
        for way in WAYS:
            print(f"{'':52} {way}: {results[way][-1]}")

    results, refused = catch_wrappers(watch_line, exec_bursts)
    met = results["bpf"][0] == results["bpf"][1]
    ok = ok and met
    print(row.format("300 wrappers, both programs once with their own", *(
        f"{results[way][0]} of {results[way][1]}" for way in WAYS), f"all: {verdict(met)}"))

    results, refused = catch_scrubbed(watch_line, exec_bursts, scrub)
    met = results["bpf"][0] == results["bpf"][1]
    ok = ok and met
    print(row.format("300 scrubbing their arguments, busy loops, original", *(
        f"{results[way][0]} of {results[way][1]}" for way in WAYS), f"all: {verdict(met)}"))

    results, refused = blinding(watch_line, exec_bursts, linger)
    met = results["bpf"][0] >= CATCH_TARGET
    memory_met = results["bpf"][1] <= BLINDING_MEMORY_TARGET_KIB
    ok = ok and met and memory_met
    print(row.format("blinding: of 2,000 living 20 ms, exact", *(
        f"{results[way][0]:.2%}" for way in WAYS),
        f"at least {CATCH_TARGET:.1%}: {verdict(met)}"))
    print(row.format("blinding: peak resident set above idle, MiB", *(
        f"{results[way][1] / 1024:.1f}" for way in WAYS),
        f"at most {BLINDING_MEMORY_TARGET_KIB // 1024}: {verdict(memory_met)}"))
    print(row.format("blinding: of the 50 huge command lines, reported", *(
        f"{results[way][2]}" for way in WAYS), ""))
    for way in WAYS:
        print(f"{'':52} {way}: {results[way][-1]}")

    results, refused = memory(watch_line, exec_bursts, linger, execs)
    for i, (done, _) in enumerate(results["bpf"][0]):
        print(row.format(f"resident set after {done:,} runs of linger 0, KiB",
                         *(str(results[way][0][i][1]) for way in WAYS), ""))
    growth = {way: results[way][0][-1][1] - results[way][0][0][1] for way in WAYS}
    met = growth["bpf"] <= MEMORY_GROWTH_TARGET_KIB
    ok = ok and met
    print(row.format("growth after 10,000, KiB", *(str(growth[way]) for way in WAYS),
                     f"at most {MEMORY_GROWTH_TARGET_KIB}: {verdict(met)}"))
    # Others' processes that matched count too: the output's buffer keeps the size of the largest.
    print(row.format("largest report written meanwhile, bytes",
                     *(str(results[way][1]) for way in WAYS), ""))
    for way in WAYS:
        print(f"{'':52} {way}: {results[way][-1]}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

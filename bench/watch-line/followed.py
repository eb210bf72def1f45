# SPDX-License-Identifier: MIT
"""What follow.py and every_exec.py read of a running follower, and how they print a verdict."""

import os
import re

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The user and system time of process `pid`, fields 14 and 15 of its stat file."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def status_kib(pid, field):
    """A field of process `pid`'s status file that counts KiB, such as VmRSS."""
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(rf"^{field}:\s+(\d+)", status.read(), re.M).group(1))


def figures_line(err):
    """The figures' line that a follower writes last on standard error, or nothing."""
    return err.strip().splitlines()[-1] if err.strip() else ""


def verdict(ok):
    return "met" if ok else "missed"


def print_load_average():
    with open("/proc/loadavg") as load:
        print(f"load average before: {' '.join(load.read().split()[:3])}")

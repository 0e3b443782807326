#!/usr/bin/env python3
"""Runs the benchmark binary and prints, for each pair, the native and the proxy time and the
proxy's time as a ratio of the native one: the median of several repetitions of each. Pairs
timed in wall time (names ending in /real_time) compare wall times, the others cpu times.

Usage: bench/ratios.py build/release/bin/proxy_call_benchmark [--repetitions R] [benchmark flags]"""

from __future__ import annotations

import json
import subprocess
import sys

# Benchmark names are <side>/<operation>; each pair compares a measured side with its baseline.
SIDES = (("Native", "Proxy"), ("Dispose", "Finalize"), ("Here", "Elsewhere"))


def main(argv: list[str]) -> int:
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    binary, flags = argv[0], argv[1:]
    repetitions = 5
    if "--repetitions" in flags:
        at = flags.index("--repetitions")
        repetitions = int(flags[at + 1])
        del flags[at:at + 2]
    output = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true", *flags],
        check=True, capture_output=True, text=True).stdout

    medians: dict[str, dict[str, float]] = {}
    order: list[str] = []
    for run in json.loads(output)["benchmarks"]:
        if run.get("aggregate_name", "median") != "median":
            continue
        side, _, operation = run["run_name"].partition("/")
        if operation not in medians:
            order.append(operation)
        # Benchmarks timed in wall time (UseRealTime: another thread does part of the work, as
        # the finaliser thread does when proxies are dropped) compare wall times; the others
        # the calling thread's cpu time.
        clock = "real_time" if operation.endswith("/real_time") else "cpu_time"
        medians.setdefault(operation, {})[side] = run[clock]

    print(f"{'operation':<28} {'baseline':>9} {'ns':>10} {'measured':>9} {'ns':>10} {'ratio':>7}")
    for operation in order:
        sides = medians[operation]
        for baseline, measured in SIDES:
            if baseline in sides and measured in sides:
                base, value = sides[baseline], sides[measured]
                print(f"{operation:<28} {baseline:>9} {base:>10.1f} {measured:>9} {value:>10.1f}"
                      f" {value / base:>7.2f}")
    print(f"time per call (cpu time; wall time for */real_time), median of {repetitions}"
          " repetitions")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

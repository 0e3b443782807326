#!/usr/bin/env python3
"""Runs the finaliser benchmark's scaling rows (Scaling_<Row>/<threads>) and prints, for each
row, the total rate at each number of threads (million items a second, the median of several
repetitions) and each rate as a ratio to the row's one-thread rate.

Usage: bench/scaling.py build/release/bin/finaliser_benchmark [--repetitions R] [benchmark flags]"""

from __future__ import annotations

import json
import subprocess
import sys


def main(argv: list[str]) -> int:
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    binary, flags = argv[0], argv[1:]
    repetitions = 3
    if "--repetitions" in flags:
        at = flags.index("--repetitions")
        repetitions = int(flags[at + 1])
        del flags[at:at + 2]
    output = subprocess.run(
        [binary, "--benchmark_filter=^Scaling_", "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
         *flags],
        check=True, capture_output=True, text=True).stdout

    rates: dict[str, dict[int, float]] = {}
    for run in json.loads(output)["benchmarks"]:
        if run.get("aggregate_name") != "median":
            continue
        name, threads = run["run_name"].split("/")[:2]
        rates.setdefault(name.removeprefix("Scaling_"), {})[int(threads)] = (
            run["items_per_second"] / 1e6)

    counts = sorted({threads for row in rates.values() for threads in row})
    header = " | ".join(f"{n} thread{'s' if n > 1 else ''}" for n in counts)
    print(f"| M items/s in total (ratio to 1 thread) | {header} |")
    print("|---" * (len(counts) + 1) + "|")
    for row, by_threads in rates.items():
        one = by_threads.get(1)
        cells = []
        for n in counts:
            rate = by_threads.get(n)
            if rate is None:
                cells.append("-")
            elif one:
                cells.append(f"{rate:.2f} ({rate / one:.2f})")
            else:
                cells.append(f"{rate:.2f}")
        print(f"| {row} | " + " | ".join(cells) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

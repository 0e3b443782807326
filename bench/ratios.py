#!/usr/bin/env python3
"""Runs a benchmark binary and prints, per operation, the proxy's time as a ratio of the
native call's. Usage: bench/ratios.py build/release/bin/proxy_call_benchmark [benchmark flags]"""

from __future__ import annotations

import json
import subprocess
import sys


def main(argv: list[str]) -> int:
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    output = subprocess.run(
        [argv[0], "--benchmark_format=json", *argv[1:]], check=True, capture_output=True, text=True
    ).stdout
    times: dict[str, dict[str, float]] = {}
    for run in json.loads(output)["benchmarks"]:
        side, _, operation = run["name"].partition("/")
        times.setdefault(operation, {})[side] = run["cpu_time"]
    print(f"{'operation':<20} {'native ns':>10} {'proxy ns':>10} {'ratio':>7}")
    for operation, sides in times.items():
        if "Native" in sides and "Proxy" in sides:
            native, proxy = sides["Native"], sides["Proxy"]
            print(f"{operation:<20} {native:>10.1f} {proxy:>10.1f} {proxy / native:>7.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

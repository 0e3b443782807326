#!/usr/bin/env python3
"""Counts, with valgrind's callgrind, the instructions per call of each pair of bench/Pairs.h:
the native call, the proxy, the value's own copy where a pair makes one (less the copy the
native twin makes itself, where the proxy's replaces it), and the envelope, which is what the
proxy costs beyond the native call and that copy.

Each side runs twice under callgrind, for n and for 2n calls; the difference of the two totals,
divided by n, is the cost of one call with start-up, the fixture and exit cancelled out.
Instruction counts do not depend on the machine's load, so --check can hold them to budgets.

A pair measured at a table size (<name>/<size>) runs calls/size times, at least once, and
its figures are also given per table element.

The targets: an envelope's instructions (ENVELOPE_BUDGETS), the proxy's count as a ratio of
its native twin's (RATIO_TARGETS), and a listing's count per element at a large table within a
margin of its count at a smaller one (GROWTH_TARGETS).

Usage: bench/instructions.py BUILD_DIR [--calls N] [--only A,B | --targets] [--check] [--jobs J]
  BUILD_DIR   a release build (its bin/ holds proxy_instruction_probe)
  --only      count these pairs only (names as listed, comma-separated)
  --targets   count the pairs the targets need, and nothing else
  --check     exit 1 when a count misses its target (or, for a miss held for --build-kind,
              exceeds the count it is held at)
  --build-kind  the build's compiler and optimisation, as GNU-O2 or Clang-O3"""

from __future__ import annotations

import argparse
import concurrent.futures
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

# Instructions an envelope may add beyond the native call (and the string's own copy).
# The integer envelopes' 27: the owner's check on every pin (host/OwnerTag.h) costs three
# (docs/performance.md, "The owner's check").
ENVELOPE_BUDGETS = {"GetInteger": 27, "SetInteger": 27, "GetString": 40, "SetString": 40}
# The proxy's instructions as a ratio of its native twin's at most. For EndByFinalisation the
# twin is the same proxy ended by Dispose.
RATIO_TARGETS = {
    "ContainsKey": 1.05,
    "GetKeys/100": 1.25,
    "GetKeys/10000": 1.25,
    "GetKeys/1000000": 1.25,
    "EndByFinalisation": 1.2,
}
# (large, small, margin): the proxy's instructions per element at the large table are at most
# (1 + margin) times its count at the small one.
GROWTH_TARGETS = [("GetKeys/1000000", "GetKeys/10000", 0.10)]


# Targets a build still misses, as docs/performance.md explains with the measurement, held at
# their measured counts (a little above, for the runs' spread) so that they cannot grow
# unnoticed; the target itself stays what the table above says. Keyed by --build-kind: the
# compiler's CMake id and the optimisation flag.
HELD_MISSES: dict[str, dict[str, float]] = {
    "GNU-O3": {
        "EndByFinalisation proxy / native": 1.27,
        "ContainsKey proxy / native": 1.052,
        "GetInteger envelope": 30,
        "SetInteger envelope": 30,
    },
    "GNU-O2": {
        "EndByFinalisation proxy / native": 1.27,
        "ContainsKey proxy / native": 1.053,
        "GetInteger envelope": 30,
        "SetInteger envelope": 30,
    },
    "Clang-O3": {
        "GetInteger envelope": 29,
        "SetInteger envelope": 29,
        "EndByFinalisation proxy / native": 1.27,
        "ContainsKey proxy / native": 1.068,
    },
    "Clang-O2": {
        "GetInteger envelope": 29,
        "SetInteger envelope": 29,
        "EndByFinalisation proxy / native": 1.27,
        "ContainsKey proxy / native": 1.064,
    },
}

# Pairs whose count depends on how the threads interleave (the finaliser thread's batches):
# the median of this many runs.
REPEATS = {"EndByFinalisation": 3}


def target_pairs() -> set[str]:
    return ({*ENVELOPE_BUDGETS, *RATIO_TARGETS}
            | {pair for large, small, _ in GROWTH_TARGETS for pair in (large, small)})

TOTALS = re.compile(rb"^totals:\s*(\d+)", re.MULTILINE)


def count(valgrind: str, probe: Path, pair: str, side: str, calls: int, scratch: Path,
          repeat: int = 0) -> int:
    """Total instructions of one probe run under callgrind."""
    out = scratch / f"{pair.replace('/', '-')}.{side}.{calls}.{repeat}.out"
    subprocess.run(
        [valgrind, "--tool=callgrind", f"--callgrind-out-file={out}", "--dump-line=no",
         str(probe), pair, side, str(calls)],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = TOTALS.search(out.read_bytes())
    if found is None:
        raise RuntimeError(f"no totals in {out}")
    return int(found.group(1))


def per_call(totals: dict[int, list[int]], calls: int) -> float:
    """The cost of one call from the totals of the runs of n and of 2n calls, each repeat's."""
    return statistics.median((twice - once) / calls
                             for once, twice in zip(totals[calls], totals[2 * calls]))


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("--calls", type=int, default=100_000)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--only", default="")
    parser.add_argument("--targets", action="store_true")
    parser.add_argument("--build-kind", default="")
    parser.add_argument("--jobs", type=int, default=min(4, len(os.sched_getaffinity(0))))
    args = parser.parse_args(argv)

    probe = args.build_dir / "bin" / "proxy_instruction_probe"
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        print("valgrind is not installed (tools/ensure-toolchain.sh ci installs it)", file=sys.stderr)
        return 2
    if not probe.exists():
        print(f"{probe} not found: build the release preset first", file=sys.stderr)
        return 2

    listing = subprocess.run([str(probe), "--list"], check=True, capture_output=True, text=True)
    pairs = [(line.split()[0], line.split()[1:]) for line in listing.stdout.splitlines() if line]
    wanted = set(args.only.split(",")) if args.only else target_pairs() if args.targets else None
    if wanted is not None:
        unknown = wanted - {pair for pair, _ in pairs}
        if unknown:
            print(f"no such pair: {', '.join(sorted(unknown))}", file=sys.stderr)
            return 2
        pairs = [(pair, sides) for pair, sides in pairs if pair in wanted]

    def size_of(pair: str) -> int:
        _, _, size = pair.partition("/")
        return int(size) if size else 1

    def calls_of(pair: str) -> int:
        return max(1, args.calls // size_of(pair))

    # Every run is a job of its own (the n and the 2n calls of a side are independent), and
    # the longest start first, so that on a machine of few cores no long run starts last and
    # runs alone.
    runs = [(pair, side, n, repeat)
            for pair, sides in pairs for side in sides
            for repeat in range(REPEATS.get(pair, 1))
            for n in (calls_of(pair), 2 * calls_of(pair))]
    runs.sort(key=lambda run: run[2] * size_of(run[0]), reverse=True)
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {run: pool.submit(count, valgrind, probe, *run[:3], Path(scratch), run[3])
                for run in runs}
        totals: dict[tuple[str, str], dict[int, list[int]]] = {}
        for (pair, side, n, repeat), job in sorted(jobs.items(), key=lambda item: item[0][3]):
            totals.setdefault((pair, side), {}).setdefault(n, []).append(job.result())
    costs = {(pair, side): per_call(totals[(pair, side)], calls_of(pair))
             for pair, sides in pairs for side in sides}

    print(f"{'operation':<20} {'native':>10} {'proxy':>10} {'copy':>8} {'envelope':>9}"
          f" {'ratio':>6} {'per element: native':>20} {'proxy':>7}")
    envelopes: dict[str, float] = {}
    ratios: dict[str, float] = {}
    per_element: dict[str, float] = {}
    for pair, sides in pairs:
        native, proxy = costs[(pair, "native")], costs[(pair, "proxy")]
        copy = costs.get((pair, "copy"), 0.0) - costs.get((pair, "nativeCopy"), 0.0)
        envelopes[pair] = proxy - native - copy
        ratios[pair] = proxy / native
        size = size_of(pair)
        per_element[pair] = proxy / size
        copy_text = f"{copy:8.1f}" if "copy" in sides else f"{'-':>8}"
        element = f" {native / size:20.1f} {proxy / size:7.1f}" if size > 1 else ""
        print(f"{pair:<20} {native:10.1f} {proxy:10.1f} {copy_text} {envelopes[pair]:9.1f}"
              f" {ratios[pair]:6.3f}{element}")
    print("instructions per call; envelope = proxy - native - copy (copy: the proxy's own copy of"
          " the value, less the native twin's where it replaces one); ratio = proxy / native")

    # (what, measured, target)
    results: list[tuple[str, float, float]] = []
    for pair, budget in ENVELOPE_BUDGETS.items():
        if pair in envelopes:
            results.append((f"{pair} envelope", envelopes[pair], budget))
    for pair, limit in RATIO_TARGETS.items():
        if pair in ratios:
            results.append((f"{pair} proxy / native", ratios[pair], limit))
    for large, small, margin in GROWTH_TARGETS:
        if large in per_element and small in per_element:
            results.append((f"{large} / {small} per element",
                            per_element[large] / per_element[small], 1 + margin))
    held = HELD_MISSES.get(args.build_kind, {})
    failed = []
    if results:
        print()
        print(f"{'target':<44} {'measured':>9} {'target':>8}")
        for what, measured, target in results:
            if measured <= target:
                verdict = "met"
            elif what in held and measured <= held[what]:
                verdict = f"MISSED, held at {held[what]:g} (docs/performance.md)"
            else:
                verdict = "MISSED" + (f", above {held[what]:g}" if what in held else "")
                failed.append(what)
            print(f"{what:<44} {measured:>9.3f} {target:>8g}  {verdict}")

    if args.check and failed:
        print("missed: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Time and peak memory of `exportmap show`, `show --format json` and `show --format map` on a
generated file of 1,000,000 lines, and whether the JSON and the map stay within 1.5 times the
peak memory of plain show (both are written a record at a time, never built whole).

Usage: python3 bench/exportmap_big_file.py EXPORTMAP [--lines N] [--keep FILE]
Exit status 1 when the JSON's or the map's peak memory is beyond the bound.
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MAX_RATIO = 1.5


def generate(path: Path, lines: int) -> None:
    """A file of `lines` lines spread over the five families (about 41 bytes a line)."""
    share = (lines - 7) // 5
    with path.open("w", encoding="utf-8") as out:
        out.write("exportmap 1\n[font]\n")
        out.writelines(f"Original-Font-{i:07d} -> Destination-Font-{i:07d}\n" for i in range(share))
        out.write("[linetype]\n")
        out.writelines(f"LINETYPE-{i:07d} -> \"Strichpunkt {i:07d}\"\n" for i in range(share))
        out.write("[lineweight]\n")
        out.writelines(f"{i} -> {i / 100:.2f}mm\n" for i in range(share))
        out.write("[pattern]\n")
        out.writelines(f"{'Model' if i % 2 else 'Drafting'} P{i:07d} -> AR-{i}\n" for i in range(share))
        out.write("[layer]\n")
        rest = lines - 7 - 4 * share
        out.writelines(f"C{i:07d} S -> layer=L-{i} color=2 modifiers=(Level \"-\")\n" for i in range(rest))


def measure(command: list[str]) -> tuple[float, int]:
    """Wall time in seconds and peak resident memory in bytes of one run."""
    start = time.monotonic()
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(command, stdout=sink, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    assert process.stderr is not None
    err = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(command)} failed: {err}")
    return elapsed, usage.ru_maxrss * 1024  # ru_maxrss is in KiB on Linux


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exportmap")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--keep", type=Path, help="write the generated file here and keep it")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        path = args.keep or Path(folder) / "big.exportmap"
        generate(path, args.lines)
        size = path.stat().st_size
        print(f"input: {args.lines} lines, {size / 1e6:.1f} MB")
        results = {}
        for name, extra in (("show", []), ("show --format json", ["--format", "json"]),
                            ("show --format map", ["--format", "map"])):
            elapsed, peak = measure([args.exportmap, "show", *extra, str(path)])
            results[name] = peak
            print(f"{name:20} {elapsed:7.2f} s   peak {peak / 2**20:8.1f} MiB "
                  f"({peak / size:.1f} times the input)")
    within = True
    for form in ("json", "map"):
        ratio = results[f"show --format {form}"] / results["show"]
        verdict = "within" if ratio <= MAX_RATIO else "beyond"
        print(f"{form} / plain peak memory: {ratio:.2f} ({verdict} the bound of {MAX_RATIO})")
        within = within and ratio <= MAX_RATIO
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())

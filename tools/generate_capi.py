#!/usr/bin/env python3
"""Writes the C interface's generated files under capi/ from tools/proxygen/families.py.

    python3 tools/generate_capi.py                # regenerate the committed files
    python3 tools/generate_capi.py --check        # fail if a committed file is out of date

A file is written only when its content changes, so rebuilds stay incremental.
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
REPOSITORY = TOOLS.parent
ROOT = REPOSITORY / "capi"
REGENERATE = "python3 tools/generate_capi.py"

sys.path.insert(0, str(TOOLS))

from proxygen.families import DESCRIPTION  # noqa: E402
from proxygen.model import validate  # noqa: E402
from proxygen import c_abi  # noqa: E402

HEADERS = "include/interfaceapi/c"


def generate() -> dict[str, str]:
    """Every generated file, by path relative to capi/."""
    validate(DESCRIPTION)
    files = {
        f"{HEADERS}/InterfaceAPI.h": c_abi.emit_umbrella(DESCRIPTION),
        "gensrc/ClassTags.h": c_abi.emit_class_tags(DESCRIPTION),
        f"{HEADERS}/{c_abi.MAPPING_HEADER}": c_abi.emit_mapping_header(DESCRIPTION),
        f"gensrc/{c_abi.MAPPING_UNIT}": c_abi.emit_mapping_unit(DESCRIPTION),
    }
    for family in DESCRIPTION.families:
        files[f"{HEADERS}/{c_abi.header_name(family)}"] = c_abi.emit_header(family)
        files[f"gensrc/{c_abi.unit_name(family)}"] = c_abi.emit_unit(family)
    return files


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare, write nothing")
    args = parser.parse_args(argv)
    problems = []
    for relative, text in sorted(generate().items()):
        path = ROOT / relative
        current = path.read_text(encoding="utf-8") if path.is_file() else None
        if current == text:
            continue
        if args.check:
            problems.append(f"{'out of date' if current is not None else 'missing'}: capi/{relative}")
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8", newline="\n")
        print(f"generate_capi: wrote capi/{relative}")
    if problems:
        for problem in problems:
            print(f"generate_capi: {problem}", file=sys.stderr)
        print(f"generate_capi: run `{REGENERATE}` and commit the result.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

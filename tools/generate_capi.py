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

# Run as a script, this folder is the first on the import path, so the package is found.
from proxygen.committed import sync
from proxygen.families import DESCRIPTION
from proxygen.model import validate
from proxygen import c_abi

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
    return sync("generate_capi", ROOT, generate(), check=args.check)


if __name__ == "__main__":
    sys.exit(main())

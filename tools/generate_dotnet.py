#!/usr/bin/env python3
"""Writes the .NET package's generated C# under dotnet/ from tools/proxygen/families.py.

    python3 tools/generate_dotnet.py                # regenerate the committed files
    python3 tools/generate_dotnet.py --check        # fail if a committed file is out of date
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
REPOSITORY = TOOLS.parent
ROOT = REPOSITORY / "dotnet"

# Run as a script, this folder is the first on the import path, so the package is found.
from proxygen.committed import sync
from proxygen.families import DESCRIPTION
from proxygen.model import validate
from proxygen import dotnet_module

LIBRARY = "Tavenor.Oskera.Proxy.DB/Generated"
TESTS = "Tavenor.Oskera.Proxy.DB.Tests/Generated"


def generate() -> dict[str, str]:
    """Every generated file, by path relative to dotnet/."""
    validate(DESCRIPTION)
    files = {
        f"{LIBRARY}/Native.g.cs": dotnet_module.emit_native(DESCRIPTION),
        f"{LIBRARY}/Enumerations.g.cs": dotnet_module.emit_enumerations(DESCRIPTION),
        f"{LIBRARY}/MappingTables.g.cs": dotnet_module.emit_mapping(DESCRIPTION),
        f"{TESTS}/NullArgumentCases.g.cs": dotnet_module.emit_null_cases(DESCRIPTION),
    }
    for family in DESCRIPTION.families:
        files[f"{LIBRARY}/Export{family.name}Table.g.cs"] = dotnet_module.emit_family(family)
    return files


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare, write nothing")
    args = parser.parse_args(argv)
    return sync("generate_dotnet", ROOT, generate(), check=args.check)


if __name__ == "__main__":
    sys.exit(main())

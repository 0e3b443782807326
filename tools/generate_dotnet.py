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
REGENERATE = "python3 tools/generate_dotnet.py"

sys.path.insert(0, str(TOOLS))

from proxygen.families import DESCRIPTION  # noqa: E402
from proxygen.model import validate  # noqa: E402
from proxygen import dotnet_module  # noqa: E402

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
    problems = []
    for relative, text in sorted(generate().items()):
        path = ROOT / relative
        current = path.read_text(encoding="utf-8") if path.is_file() else None
        if current == text:
            continue
        if args.check:
            state = "out of date" if current is not None else "missing"
            problems.append(f"{state}: dotnet/{relative}")
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8", newline="\n")
        print(f"generate_dotnet: wrote dotnet/{relative}")
    if problems:
        for problem in problems:
            print(f"generate_dotnet: {problem}", file=sys.stderr)
        print(f"generate_dotnet: run `{REGENERATE}` and commit the result.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

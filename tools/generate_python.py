#!/usr/bin/env python3
"""Writes the Python package's generated parts from tools/proxygen/families.py.

    python3 tools/generate_python.py --output DIR

DIR receives ProxyBindings.cpp (the pybind11 bindings, compiled into the extension module),
_native.pyi (the stubs), _tables.py (the typed tuple of the five tables) and __init__.py
(the package's namespace). The build runs
it; a file is written only when its content changes, so rebuilds stay incremental.
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

# Run as a script, this folder is the first on the import path, so the package is found.
from proxygen import python_module
from proxygen.families import DESCRIPTION
from proxygen.model import validate


def generate() -> dict[str, str]:
    validate(DESCRIPTION)
    return {
        "ProxyBindings.cpp": python_module.emit_bindings(DESCRIPTION),
        "_native.pyi": python_module.emit_stub(DESCRIPTION),
        "_tables.py": python_module.emit_tables(DESCRIPTION),
        "__init__.py": python_module.emit_init(DESCRIPTION),
    }


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", type=Path, required=True, help="the folder to write into")
    args = parser.parse_args(argv)
    args.output.mkdir(parents=True, exist_ok=True)
    for name, text in generate().items():
        path = args.output / name
        if not path.is_file() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

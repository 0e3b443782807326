"""Loads the bundled export mapping file, changes a font mapping, writes the tables back and
prints what was written.

    python3 examples/python/edit_mapping.py [OUTPUT]
        (default: edited.exportmap in a new temporary folder, so nothing lands in the clone)
"""

from __future__ import annotations

import sys
import tempfile
from pathlib import Path

import interfaceapi
from interfaceapi import mapping

BUNDLED = Path(__file__).resolve().parents[1] / "office-building.exportmap"


def main() -> None:
    if len(sys.argv) > 1:
        output = Path(sys.argv[1])
    else:
        output = Path(tempfile.mkdtemp(prefix="edit_mapping-")) / "edited.exportmap"
    tables = mapping.load(BUNDLED)

    arial = interfaceapi.ExportFontKeyProxy("Arial")
    print("Arial was written as", tables.font[arial].destination_font_name)
    tables.font[arial] = interfaceapi.ExportFontInfoProxy("Liberation Sans")
    with interfaceapi.ExportFontKeyProxy("Comic Sans MS") as key:  # disposed at the end
        tables.font[key] = interfaceapi.ExportFontInfoProxy("Comic Sans")

    mapping.save(tables, output)
    print(output.read_text(encoding="utf-8"), end="")
    # The tables, and every proxy made above, are left to Python's collector: their native
    # objects are destroyed through the hospice, at the latest when the interpreter exits.


if __name__ == "__main__":
    main()

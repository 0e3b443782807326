#!/usr/bin/env python3
"""Writes the proxy units under source/foundation/interfaceapi/ from tools/proxygen/families.py.

    python3 tools/generate_proxies.py                 # regenerate the committed units
    python3 tools/generate_proxies.py --output DIR    # write gensrc/ and inc/ under DIR
    python3 tools/generate_proxies.py --check DIR     # fail if DIR's units are out of date

A file is written only when its content changes, so rebuilds stay incremental. Generated
files carry a banner; a file with the banner that the description no longer produces is
removed (or, with --check, reported). The enumerations' member lists in the tool's JSON
Schema (docs/exportmap.schema.json) and in the mapping format's grammar
(docs/mapping-format.md) are the description's too: written with the units, and checked with
them.
"""

from __future__ import annotations

import argparse
import filecmp
import sys
import tempfile
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
REPOSITORY = TOOLS.parent
DEFAULT_OUTPUT = REPOSITORY / "source" / "foundation" / "interfaceapi"
REGENERATE = "python3 tools/generate_proxies.py"

# Run as a script, this folder is the first on the import path, so the package is found.
from proxygen import (
    converter_header,
    converter_unit,
    family_header,
    family_table,
    family_unit,
    identity_table,
    registrations,
)
from proxygen import format_grammar
from proxygen import schema as proxygen_schema
from proxygen.families import DESCRIPTION
from proxygen.model import Role, validate
from proxygen.writer import BANNER

# The family headers are public: callers include them as <interfaceapi/proxies/...>.
PUBLIC_HEADERS = "gensrc/include/interfaceapi/proxies"
GENERATED_FOLDERS = ("gensrc", "inc")


def generate() -> dict[str, str]:
    """Every generated file, by path relative to the output folder."""
    validate(DESCRIPTION)
    files: dict[str, str] = {}
    operations = []
    for family in DESCRIPTION.families:
        classes = list(family.classes)
        files[f"{PUBLIC_HEADERS}/{family.unit}.h"] = family_header.emit(family, classes)
        text, ops = family_unit.emit(family, classes)
        files[f"gensrc/{family.unit}.cpp"] = text
        operations += ops
        for cls in classes:
            if cls.role is Role.ITERATOR:
                files[f"inc/{cls.converter}.h"] = converter_header.emit_iterator(family, cls)
            elif cls.has_converter:
                text, ops = converter_header.emit(family, cls)
                files[f"inc/{cls.converter}.h"] = text
                operations += ops
            if cls.registered:
                text, ops = converter_unit.emit(family, cls)
                files[f"gensrc/{cls.converter}.cpp"] = text
                operations += ops

    ordered = list(DESCRIPTION.registration_order)
    files["gensrc/APIProxyRegistrations.h"] = registrations.emit_header(ordered)
    files["gensrc/APIProxyRegistrations.cpp"] = registrations.emit_unit(ordered)
    files["gensrc/ProxyIdentityTable.h"] = identity_table.emit(operations)
    files[f"{PUBLIC_HEADERS}/{family_table.DATA_HEADER}"] = family_table.emit_data(DESCRIPTION)
    files[f"{PUBLIC_HEADERS}/{family_table.TRAITS_HEADER}"] = family_table.emit_traits(
        DESCRIPTION
    )
    return files


def is_generated(path: Path) -> bool:
    try:
        with path.open(encoding="utf-8") as stream:
            return stream.readline().rstrip("\n") == BANNER
    except (OSError, UnicodeDecodeError):
        return False


def stale_files(root: Path, files: dict[str, str]) -> list[Path]:
    """Generated files under root that the description no longer produces."""
    stale = []
    for folder in GENERATED_FOLDERS:
        directory = root / folder
        if not directory.is_dir():
            continue
        for path in sorted(directory.rglob("*")):
            relative = path.relative_to(root).as_posix()
            if path.is_file() and relative not in files and is_generated(path):
                stale.append(path)
    return stale


def write(root: Path, files: dict[str, str]) -> list[str]:
    """Writes what changed and removes what is stale; returns the paths touched."""
    touched = []
    for relative, text in sorted(files.items()):
        path = root / relative
        if path.is_file() and path.read_text(encoding="utf-8") == text:
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8", newline="\n")
        touched.append(relative)
    for path in stale_files(root, files):
        path.unlink()
        touched.append(f"{path.relative_to(root).as_posix()} (removed)")
    return touched


def check(root: Path, files: dict[str, str]) -> list[str]:
    """The files under root that differ from a fresh generation, which runs in a temporary
    folder so that the tree is never touched."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="proxies-") as scratch:
        fresh = Path(scratch)
        write(fresh, files)
        for relative in sorted(files):
            committed = root / relative
            if not committed.is_file():
                problems.append(f"missing: {relative}")
            elif not filecmp.cmp(committed, fresh / relative, shallow=False):
                problems.append(f"out of date: {relative}")
    for path in stale_files(root, files):
        problems.append(f"no longer generated: {path.relative_to(root).as_posix()}")
    return problems


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--output", type=Path, help="write gensrc/ and inc/ under this folder")
    mode.add_argument("--check", type=Path, help="compare this folder's units with a fresh run")
    args = parser.parse_args(argv)

    files = generate()
    # Committed pages whose enumeration member lists come from the description.
    pages = []
    for relative, with_members in (
        (proxygen_schema.SCHEMA, proxygen_schema.with_members),
        (format_grammar.PAGE, format_grammar.with_members),
    ):
        text = (REPOSITORY / relative).read_text(encoding="utf-8")
        pages.append((relative, text, with_members(text, DESCRIPTION)))
    if args.check is not None:
        problems = check(args.check, files)
        for relative, text, fresh in pages:
            if fresh != text:
                problems.append(f"enumerations out of date: {relative}")
        if problems:
            for problem in problems:
                print(f"generate_proxies: {problem}", file=sys.stderr)
            print(
                "generate_proxies: the committed proxy units differ from what "
                f"tools/proxygen/families.py describes; run `{REGENERATE}` and commit the result.",
                file=sys.stderr,
            )
            return 1
        print(f"generate_proxies: {len(files)} generated files are up to date")
        return 0

    root = args.output if args.output is not None else DEFAULT_OUTPUT
    for relative in write(root, files):
        print(f"generate_proxies: wrote {relative}")
    for relative, text, fresh in pages:
        if args.output is None and fresh != text:
            (REPOSITORY / relative).write_text(fresh, encoding="utf-8", newline="\n")
            print(f"generate_proxies: wrote the enumerations of {relative}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

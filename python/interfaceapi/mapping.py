"""Export mapping files: the tool's own reader and writer, bound to the proxies' tables."""

from __future__ import annotations

import os
from pathlib import Path

from ._errors import Diagnostic, MappingFileError
from ._native import _mapping_check, _mapping_load, _mapping_save
from ._tables import Tables

#: The bundled example file, installed with the package.
EXAMPLE = Path(__file__).with_name("data") / "office-building.exportmap"


def check(path: str | os.PathLike[str]) -> list[Diagnostic]:
    """Every malformed line of the file; an empty list for a well-formed one."""
    name = os.fspath(path)
    return [Diagnostic(name, line, column, message) for line, column, message in _mapping_check(name)]


def load(path: str | os.PathLike[str]) -> Tables:
    """The file's five tables, one new table proxy per family; MappingFileError (with the
    diagnostics) when the file is malformed or unreadable."""
    name = os.fspath(path)
    tables, problems = _mapping_load(name)
    if tables is None:
        found = [Diagnostic(name, line, column, message) for line, column, message in problems]
        raise MappingFileError(f"{found[0]}" + (f" (and {len(found) - 1} more)" if len(found) > 1 else ""), list(found))
    return Tables(*tables)


def save(tables: Tables, path: str | os.PathLike[str]) -> None:
    """Writes the tables, in table order, as a mapping file that loads into the same tables."""
    _mapping_save(tables, os.fspath(path))


__all__ = ["EXAMPLE", "Diagnostic", "Tables", "check", "load", "save"]

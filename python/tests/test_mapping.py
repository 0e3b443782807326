"""Mapping files through the tool's own reader and writer: load, save, check."""

from __future__ import annotations

from pathlib import Path

import pytest

import interfaceapi
from interfaceapi import mapping
from description import FAMILIES, REPOSITORY
from proxygen.model import Role

BUNDLED = REPOSITORY / "examples" / "office-building.exportmap"


def test_load_gives_the_five_tables_in_table_order() -> None:
    tables = mapping.load(BUNDLED)
    assert tables._fields == tuple(f.name.lower() for f in FAMILIES)
    for family, table in zip(FAMILIES, tables):
        assert type(table).__name__ == family.role(Role.TABLE).proxy
    assert sum(len(t) for t in tables) > 0
    font = tables.font
    assert font[interfaceapi.ExportFontKeyProxy("MS Gothic")].destination_font_name == "ＭＳ ゴシック"


def test_save_writes_what_loads_into_the_same_tables(tmp_path: Path) -> None:
    tables = mapping.load(BUNDLED)
    tables.font[interfaceapi.ExportFontKeyProxy("Comic Sans")] = interfaceapi.ExportFontInfoProxy("Arial")
    written = tmp_path / "out.exportmap"
    mapping.save(tables, written)
    again = mapping.load(written)
    for before, after in zip(tables, again):
        assert [repr(p) for p in before.items()] == [repr(p) for p in after.items()]
    assert mapping.check(written) == []


@pytest.mark.parametrize(
    "text, line, words",  # line counts the file's header line
    [
        ("[lineweight]\n4294967296 -> Thin\n", 2, "out of range"),
        ("[pattern]\nHatched Solid -> Solid\n", 2, "Hatched"),
    ],
)
def test_check_and_load_report_malformed_lines(tmp_path: Path, text: str, line: int, words: str) -> None:
    broken = tmp_path / "broken.exportmap"
    broken.write_text("exportmap 1\n" + text, encoding="utf-8")
    found = mapping.check(broken)
    assert found and all(d.file == str(broken) for d in found)
    assert any(words in d.message and d.line == line + 1 for d in found), found
    with pytest.raises(interfaceapi.MappingFileError) as caught:
        mapping.load(broken)
    assert caught.value.diagnostics == found


def test_missing_file_and_unwritable_path(tmp_path: Path) -> None:
    missing = tmp_path / "none.exportmap"
    (problem,) = mapping.check(missing)
    assert problem.line == 0 and problem.column == 0
    tables = mapping.load(BUNDLED)
    with pytest.raises(OSError):
        mapping.save(tables, tmp_path / "no-such-folder" / "x.exportmap")
    with pytest.raises(TypeError):
        mapping.save(tables[:4], tmp_path / "short.exportmap")  # type: ignore[arg-type]

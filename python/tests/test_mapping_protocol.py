"""The tables are Python mappings: collections.abc.MutableMapping, CPython's own mapping
protocol suite (test.mapping_tests) run over a font table through a thin value adapter, and
del reporting what remove reports."""

from __future__ import annotations

import ast
import unittest
from collections.abc import Iterable, Iterator, Mapping, MutableMapping
from typing import Any

import pytest

import interfaceapi
from description import FAMILIES, python_class
from proxygen.model import Role

mapping_tests = pytest.importorskip(
    "test.mapping_tests", reason="CPython's test suite (Debian's libpython3.11-testsuite)"
)

Key = interfaceapi.ExportFontKeyProxy
Info = interfaceapi.ExportFontInfoProxy
_MISSING = object()


def _key(value: Any) -> Any:
    return Key(repr(value))


def _info(value: Any) -> Any:
    return Info(repr(value))


class FontTableOfValues(MutableMapping[Any, Any]):
    """A font table seen with Python literals as keys and values (stored as their repr(), read
    back with ast.literal_eval): every operation, mixins included, is the table's own, with the
    values made proxies on the way in and read back on the way out."""

    def __init__(self, data: Any = (), **more: str) -> None:
        self.table = interfaceapi.ExportFontTableProxy()
        self.update(data, **more)

    def __getitem__(self, key: Any) -> Any:
        try:
            return ast.literal_eval(self.table[_key(key)].destination_font_name)
        except KeyError:
            raise KeyError(key) from None

    def __setitem__(self, key: Any, value: Any) -> None:
        self.table[_key(key)] = _info(value)

    def __delitem__(self, key: Any) -> None:
        try:
            del self.table[_key(key)]
        except KeyError:
            raise KeyError(key) from None

    def __iter__(self) -> Iterator[Any]:
        return (ast.literal_eval(k.original_font_name) for k in self.table)

    def __len__(self) -> int:
        return len(self.table)

    def __contains__(self, key: object) -> bool:
        return _key(key) in self.table

    def pop(self, key: Any, default: Any = _MISSING) -> Any:
        info = self.table.pop(_key(key), _MISSING)
        if info is _MISSING:
            if default is _MISSING:
                raise KeyError(key)
            return default
        return ast.literal_eval(info.destination_font_name)

    def popitem(self) -> tuple[Any, Any]:
        key, info = self.table.popitem()
        return ast.literal_eval(key.original_font_name), ast.literal_eval(info.destination_font_name)

    def setdefault(self, key: Any, default: Any = None) -> Any:
        return ast.literal_eval(self.table.setdefault(_key(key), _info(default)).destination_font_name)

    def update(self, other: Any = (), /, **more: Any) -> None:
        pairs: Iterable[tuple[Any, Any]]
        if isinstance(other, Mapping):
            pairs = [(k, other[k]) for k in other]
        elif hasattr(other, "keys"):
            pairs = [(k, other[k]) for k in other.keys()]
        else:
            pairs = other
        self.table.update([(_key(k), _info(v)) for k, v in pairs])
        self.table.update([(_key(k), _info(v)) for k, v in more.items()])

    def clear(self) -> None:
        self.table.clear()


_NO_COPY = "a table offers no copy() or fromkeys(): a new table and add() make one"


class TestFontTableMappingProtocol(mapping_tests.TestMappingProtocol):  # type: ignore[misc]
    type2test = FontTableOfValues

    test_copy = unittest.skip(_NO_COPY)(mapping_tests.TestMappingProtocol.test_copy)
    test_fromkeys = unittest.skip(_NO_COPY)(mapping_tests.TestMappingProtocol.test_fromkeys)
    # Its second half compares against a.copy(); the first half is the basic protocol's.
    test_popitem = mapping_tests.BasicTestMappingProtocol.test_popitem
    test_setdefault = unittest.skip(
        "a table stores a copy: a value read back is a new object, so mutating it (the list"
        " setdefault returned) changes nothing stored"
    )(mapping_tests.TestMappingProtocol.test_setdefault)


@pytest.mark.parametrize("family", FAMILIES, ids=[f.name for f in FAMILIES])
def test_every_table_is_a_mutable_mapping(family: Any) -> None:
    table = python_class(family.role(Role.TABLE).proxy)()
    assert isinstance(table, MutableMapping)
    for name in ("pop", "popitem", "setdefault", "update", "keys", "items", "values", "get"):
        assert callable(getattr(table, name))


def test_del_reports_exactly_what_remove_reports() -> None:
    table = interfaceapi.ExportFontTableProxy()
    errors = []
    for operation in (lambda: table.remove(None), lambda: table.__delitem__(None)):
        with pytest.raises(interfaceapi.ArgumentNullError) as caught:
            operation()
        errors.append((caught.value.argument_name, caught.value.function_id))
    assert errors[0][0] == "exportFontKey"
    assert errors[0] == errors[1]

    table.dispose()
    disposed = []
    for operation in (lambda: table.remove(Key("a")), lambda: table.__delitem__(Key("a"))):
        with pytest.raises(interfaceapi.InvalidObjectError) as caught:
            operation()
        disposed.append(caught.value.function_id)
    assert disposed[0] == disposed[1]


def test_del_of_an_absent_key_is_a_key_error_and_pop_takes_the_mapping() -> None:
    table = interfaceapi.ExportFontTableProxy()
    table[Key("a")] = Info("b")
    with pytest.raises(KeyError):
        del table[Key("z")]
    assert table.pop(Key("a")).destination_font_name == "b"
    assert len(table) == 0 and table.pop(Key("a"), None) is None

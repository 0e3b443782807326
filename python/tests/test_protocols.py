"""Python's protocols over every family's table, key and info: len, in, [], get, []=, del,
iteration in key order, keys/values/items, repr, identity, the context manager."""

from __future__ import annotations

from typing import Any

import pytest

import interfaceapi
from description import FAMILIES, make, python_class, snake, values
from proxygen.model import Role

FAMILY_IDS = [f.name for f in FAMILIES]


def table_with(family: Any, variants: list[int]) -> tuple[Any, list[tuple[Any, Any]]]:
    table = python_class(family.role(Role.TABLE).proxy)()
    pairs = []
    for v in variants:
        key, info = make(family.role(Role.KEY), v), make(family.role(Role.INFO), v)
        table[key] = info
        pairs.append((key, info))
    return table, pairs


@pytest.mark.parametrize("family", FAMILIES, ids=FAMILY_IDS)
def test_mapping_protocols(family: Any) -> None:
    key_cls, info_cls = family.role(Role.KEY), family.role(Role.INFO)
    table, pairs = table_with(family, [3, 1, 2])
    assert len(table) == 3 == table.count
    for key, info in pairs:
        assert key in table and table.contains_key(key)
        found = table[key]
        assert values(found, info_cls) == values(info, info_cls)
        assert found is not info and found != info  # a new proxy over a copy
    absent = make(key_cls, 9)
    assert absent not in table
    # in takes any object, as Mapping's does: what is not a key is not in the table.
    for other in ("a", 1, pairs[0][1], object()):
        assert other not in table
    assert table.get(absent) is None
    marker = object()
    assert table.get(absent, marker) is marker
    assert values(table.get(pairs[0][0]), info_cls) == values(pairs[0][1], info_cls)
    with pytest.raises(KeyError):
        table[absent]
    with pytest.raises(KeyError):
        del table[absent]

    # Iteration (the keys, as a dict's), keys(), values(), items() and the table's own
    # iterator agree, in the table's key order.
    walker = table.__getattribute__(snake(family.role(Role.TABLE).public_iterator_getter))
    walked = [(values(k, key_cls), values(i, info_cls)) for k, i in walker()]
    assert walked == [(values(k, key_cls), values(i, info_cls)) for k, i in table.items()]
    assert [values(k, key_cls) for k in table] == [k for k, _ in walked]
    assert [k for k, _ in walked] == [values(k, key_cls) for k in table.keys()]
    assert [i for _, i in walked] == [values(i, info_cls) for i in table.values()]
    assert sorted(walked, key=repr) == sorted(
        ((values(k, key_cls), values(i, info_cls)) for k, i in pairs), key=repr
    )

    # A key already present gets the new info; del removes exactly that mapping.
    replacement = make(info_cls, 7)
    table[pairs[0][0]] = replacement
    assert values(table[pairs[0][0]], info_cls) == values(replacement, info_cls)
    del table[pairs[0][0]]
    assert pairs[0][0] not in table and len(table) == 2
    table.clear()
    assert len(table) == 0 and list(table) == [] and table.keys() == []


@pytest.mark.parametrize("family", FAMILIES, ids=FAMILY_IDS)
def test_iterators_are_python_iterators(family: Any) -> None:
    table, _ = table_with(family, [1, 2])
    iterator = table.__getattribute__(snake(family.role(Role.TABLE).public_iterator_getter))()
    assert iter(iterator) is iterator
    first = next(iterator)
    assert isinstance(first, tuple) and len(first) == 2
    next(iterator)
    with pytest.raises(StopIteration):
        next(iterator)
    walk = table.__getattribute__(snake(family.role(Role.TABLE).public_iterator_getter))()
    assert walk.current == (None, None)  # before the first mapping
    assert walk.move_next() and walk.current[0] is not None
    walk.reset()
    assert len(list(walk)) == 2


@pytest.mark.parametrize("family", FAMILIES, ids=FAMILY_IDS)
def test_properties_round_trip_and_repr_shows_values(family: Any) -> None:
    for role in (Role.KEY, Role.INFO):
        cls = family.role(role)
        proxy = make(cls, 1)
        changed = make(cls, 2)
        for prop in cls.properties:
            name = snake(prop.name)
            if prop.setter is not None:
                setattr(proxy, name, getattr(changed, name))
        assert values(proxy, cls) == values(changed, cls)
        text = repr(proxy)
        assert text.startswith(cls.proxy + "(")
        for prop in cls.properties:
            assert f"{snake(prop.name)}=" in text
        proxy.dispose()
        assert repr(proxy) == f"<{cls.proxy}: disposed>"


def test_identity_not_value_equality() -> None:
    key = interfaceapi.ExportFontKeyProxy("Arial")
    same_value = interfaceapi.ExportFontKeyProxy("Arial")
    copy = interfaceapi.ExportFontKeyProxy(key)  # the copy constructor: a new native copy
    assert key == key and key != same_value and key != copy
    assert len({key, key, same_value}) == 2
    assert copy.original_font_name == "Arial"


def test_strings_keep_every_character() -> None:
    for text in ["", "Arial", "ＭＳ ゴシック", "emoji \U0001F600", "\udc80 lone"]:
        key = interfaceapi.ExportFontKeyProxy(text)
        assert key.original_font_name == text


def test_strings_end_at_the_first_nul_as_native_strings_do() -> None:
    for text, stored in [("ab\0c", "ab"), ("\0lead", ""), ("tail\0", "tail")]:
        key = interfaceapi.ExportFontKeyProxy(text)
        assert key.original_font_name == stored
        key.original_font_name = text  # the property setter too
        assert key.original_font_name == stored


def test_enumerations_cross_by_number() -> None:
    key = interfaceapi.ExportPatternKeyProxy(interfaceapi.FillPatternTargetProxy.Model, "Solid")
    assert key.original_fill_pattern_type == interfaceapi.FillPatternTargetProxy.Model
    assert int(interfaceapi.FillPatternTargetProxy.Drafting) == 0
    key.original_fill_pattern_type = 0  # a plain int is accepted
    assert key.original_fill_pattern_type == interfaceapi.FillPatternTargetProxy.Drafting


def test_modifier_lists_take_any_iterable() -> None:
    info = interfaceapi.ExportLayerInfoProxy()
    modifiers = (
        interfaceapi.LayerModifierProxy(interfaceapi.ModifierTypeProxy(t), s)
        for t, s in [(9, "-"), (6, "_")]
    )
    info.set_layer_modifiers(modifiers)  # a generator
    assert [(m.modifier_type, m.separator) for m in info.get_layer_modifiers()] == [
        (interfaceapi.ModifierTypeProxy.PhaseStatus, "-"),
        (interfaceapi.ModifierTypeProxy.Level, "_"),
    ]
    info.add_cut_layer_modifier(interfaceapi.LayerModifierProxy())
    info.set_cut_layer_modifiers(info.get_cut_layer_modifiers() * 2)
    assert len(info.get_cut_layer_modifiers()) == 2
    info.clear_layer_modifiers()
    assert info.get_layer_modifiers() == []


def test_with_disposes_at_once() -> None:
    with interfaceapi.ExportFontTableProxy() as table:
        assert table.is_valid_object()
    assert not table.is_valid_object()
    table.dispose()  # a second dispose does nothing

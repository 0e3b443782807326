"""The enumerations are enum.IntEnum at run time: integers in every respect, listed from the
description, and a native number that names no member comes back as a plain int."""

from __future__ import annotations

import enum
import json
from typing import Any

import pytest

import interfaceapi
from description import DESCRIPTION, python_class

ENUMERATIONS = DESCRIPTION.enumerations
Target = interfaceapi.FillPatternTargetProxy


@pytest.mark.parametrize("e", ENUMERATIONS, ids=lambda e: e.name)
def test_each_is_an_int_enum_with_the_described_members(e: Any) -> None:
    cls = python_class(e.name)
    assert issubclass(cls, enum.IntEnum)
    assert [(m.name, m.value) for m in cls] == [(m.name, m.value) for m in e.members]
    assert len(cls) == len(e.members)
    for member in e.members:
        assert cls[member.name] == member.value
        assert cls(member.value) is cls[member.name]


@pytest.mark.parametrize(
    "expression, expected",
    [
        (lambda: isinstance(Target.Model, int), True),
        (lambda: Target.Model == 1, True),
        (lambda: Target.Model + 1, 2),
        (lambda: json.dumps(Target.Model), "1"),
        (lambda: f"{Target.Model:d}", "1"),
        (lambda: Target["Model"], Target.Model),
        (lambda: sorted({Target.Model: "m", 0: "d"}.values()), ["d", "m"]),
    ],
    ids=["isinstance", "equals", "arithmetic", "json", "format", "by-name", "hash"],
)
def test_members_behave_as_integers(expression: Any, expected: Any) -> None:
    assert expression() == expected


def test_values_cross_as_members_and_numbers_as_they_are() -> None:
    key = interfaceapi.ExportPatternKeyProxy(1, "Hatch")
    assert key.original_fill_pattern_type is Target.Model
    key.original_fill_pattern_type = Target.Drafting
    assert key.original_fill_pattern_type is Target.Drafting
    # A number that names no member passes unchanged, and comes back a plain int.
    key.original_fill_pattern_type = 7
    value = key.original_fill_pattern_type
    assert value == 7 and type(value) is int
    layer = interfaceapi.ExportLayerKeyProxy("Walls", "", interfaceapi.SpecialTypeProxy.ExteriorWall)
    assert layer.special_type is interfaceapi.SpecialTypeProxy.ExteriorWall


@pytest.mark.parametrize("value", [True, 1.0, "1", 2**31, -(2**31) - 1], ids=repr)
def test_what_is_no_32_bit_integer_is_refused(value: Any) -> None:
    with pytest.raises(TypeError):
        interfaceapi.ExportPatternKeyProxy(value, "Hatch")


def test_extreme_32_bit_numbers_cross() -> None:
    key = interfaceapi.ExportPatternKeyProxy(0, "Hatch")
    for number in (2**31 - 1, -(2**31)):
        key.original_fill_pattern_type = number
        assert key.original_fill_pattern_type == number

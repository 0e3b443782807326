"""The proxies' description and the generator's identity records, read from tools/ as the
generator reads them (CTest puts tools/ on the import path), so that the tests check names and
identities against their source instead of retyping them."""

from __future__ import annotations

import functools
from pathlib import Path
from typing import Any

from proxygen import converter_header, converter_unit, family_unit
from proxygen.families import DESCRIPTION
from proxygen.model import ConstructorKind, Kind, Role
from proxygen.python_module import snake
from proxygen.records import OperationKind

import interfaceapi

REPOSITORY = Path(__file__).resolve().parents[2]

FAMILIES = DESCRIPTION.families


@functools.cache
def operations() -> tuple[Any, ...]:
    """Every operation record the generator writes into the identity table."""
    ops: list[Any] = []
    for family in FAMILIES:
        ops += family_unit.emit(family, list(family.classes))[1]
        for cls in family.classes:
            if cls.role is not Role.ITERATOR and cls.has_converter:
                ops += converter_header.emit(family, cls)[1]
            if cls.registered:
                ops += converter_unit.emit(family, cls)[1]
    return tuple(ops)


def operation(proxy_class: str, member: str, kind: OperationKind = OperationKind.METHOD) -> Any:
    return next(
        op
        for op in operations()
        if op.proxy_class == proxy_class and op.member == member and op.kind is kind
    )


def converter(proxy_class: str) -> Any:
    return operation(proxy_class, "ManagedToNative", OperationKind.CONVERTER)


def python_class(name: str) -> Any:
    return getattr(interfaceapi, name)


def sample(value_type: Any, variant: int = 0) -> Any:
    """A value of the type: strings and numbers that differ by variant, an enumeration's
    members in turn."""
    if value_type.kind is Kind.STRING:
        return f"name {variant}"
    if value_type.kind is Kind.INT32:
        return 10 + variant
    if value_type.kind is Kind.ENUM:
        members = list(python_class(value_type.host).__members__.values())
        return members[variant % len(members)]
    raise ValueError(value_type.kind)


def make(cls: Any, variant: int = 0) -> Any:
    """A new proxy of a key, info or modifier class with sample values: through its value
    constructor, or (layer info) its default constructor and setters."""
    value = next((c for c in cls.constructors if c.kind is ConstructorKind.VALUE), None)
    if value is not None:
        return python_class(cls.proxy)(*(sample(a.type, variant) for a in value.args))
    proxy = python_class(cls.proxy)()
    for prop in cls.properties:
        setattr(proxy, snake(prop.name), sample(prop.type, variant))
    return proxy


def values(proxy: Any, cls: Any) -> tuple[Any, ...]:
    return tuple(getattr(proxy, snake(p.name)) for p in cls.properties)

"""How description types are spelled in generated C++: parameters, results, conversions."""

from __future__ import annotations

from .model import BY_VALUE, Arg, Family, Kind, ProxyClass, ResultKind, Role, ValueType


def host_parameter(t: ValueType) -> str:
    """The declared type of a host argument."""
    if t.kind is Kind.STRING:
        return "const host::String&"
    if t.kind is Kind.PROXY:
        # Qualified: inside an object class the bare name is the object class itself.
        return f"const DB::{t.host}&"
    if t.kind is Kind.LIST:
        return f"const host::IList<DB::{t.host}>&"
    return t.host


def host_result(kind: ResultKind, t: ValueType) -> str:
    if kind is ResultKind.ARRAY:
        return f"host::IList<{t.host}>"
    return t.host


def pair_type(family: Family) -> str:
    """The key/value pair a family's iterator yields and its table enumerates."""
    key, info = family.role(Role.ITERATOR).current_pair
    return f"host::KeyValuePair<DB::{key}, DB::{info}>"


def iterator_type(table: ProxyClass) -> ValueType:
    """The iterator proxy a table hands out: the result of its internal iterator getter."""
    for method in table.methods:
        if method.result is not None and method.result.kind is ResultKind.ITERATOR:
            return method.result.type
    raise ValueError(f"{table.proxy} has no iterator getter")


def native_value(t: ValueType) -> str:
    """The C++ type of a converted scalar on the native side. Enumerations are qualified
    from the global scope: inside a handle class a property may carry the native
    enumeration's name (LayerModifierProxy::ModifierType)."""
    if t.kind is Kind.ENUM:
        return f"::{t.native}"
    return t.native


def to_native(t: ValueType, expression: str) -> str:
    """Pass-through of an integer or enumeration into the native type, unchanged."""
    if t.kind is Kind.ENUM:
        return f"static_cast<::{t.native}>({expression})"
    return expression


def to_host(t: ValueType, expression: str) -> str:
    if t.kind is Kind.ENUM:
        return f"static_cast<{t.host}>({expression})"
    return expression


def native_argument(arg: Arg) -> str:
    """The expression handed to the native member for a converted argument."""
    name = f"{arg.name}_native"
    if arg.type.kind is Kind.STRING and arg.passing is BY_VALUE:
        # The converted string itself, moved: the native member takes its parameter by value,
        # and a copy would allocate and copy the units a second time for nothing.
        return f"std::move({name})"
    if arg.type.kind is Kind.PROXY:
        return f"*{name}"
    return name


def native_signature_part(arg: Arg) -> str:
    """How the native member declares the parameter, for the identity table."""
    t = arg.type
    if t.kind is Kind.PROXY:
        return f"const {t.native}&"
    if t.kind is Kind.LIST:
        return f"const Arr<{t.native}>&"
    if arg.passing is BY_VALUE:
        return t.native
    return f"const {t.native}&"

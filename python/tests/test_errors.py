"""Exceptions keep the identities of the C++ exception proxies: class, message, argument
name and function identity, checked against the generator's identity records."""

from __future__ import annotations

from typing import Any

import pytest

import interfaceapi
from description import FAMILIES, converter, make, operation, python_class, snake
from proxygen.model import ConstructorKind, Kind, Role, Visibility

FAMILY_IDS = [f.name for f in FAMILIES]


@pytest.mark.parametrize(
    "error, builtin",
    [
        (interfaceapi.ArgumentNullError, TypeError),
        (interfaceapi.InvalidObjectError, ReferenceError),
        (interfaceapi.InternalError, RuntimeError),
        (interfaceapi.ApplicationError, RuntimeError),
        (interfaceapi.MappingFileError, ValueError),
    ],
)
def test_every_error_is_an_interfaceapi_error_and_the_builtin(error: Any, builtin: Any) -> None:
    assert issubclass(error, interfaceapi.InterfaceAPIError) and issubclass(error, builtin)


def table_members(family: Any) -> list[tuple[str, str, int]]:
    """(Python method, C++ member, index of the key argument) of the table's members that
    take a key."""
    table = family.role(Role.TABLE)
    return [
        (snake(m.name), m.name, 0)
        for m in table.methods
        if m.visibility is Visibility.PUBLIC and m.args and m.args[0].type.kind is Kind.PROXY
    ]


@pytest.mark.parametrize("family", FAMILIES, ids=FAMILY_IDS)
def test_none_key_is_refused_with_the_operations_identity(family: Any) -> None:
    table_cls, key_cls = family.role(Role.TABLE), family.role(Role.KEY)
    table = python_class(table_cls.proxy)()
    info = make(family.role(Role.INFO))
    for python_name, member, _ in table_members(family):
        record = operation(table_cls.proxy, member)
        args: list[Any] = [None] + ([info] if len(record.parameters) == 2 else [])
        with pytest.raises(interfaceapi.ArgumentNullError) as caught:
            getattr(table, python_name)(*args)
        error = caught.value
        declared = record.parameters[0].name
        assert error.argument_name == declared  # the exact spelling, "exportfontKey" included
        assert error.message == f"Value cannot be null. Parameter name: {declared}"
        refusing = converter(key_cls.proxy)
        assert error.function_id == interfaceapi.FunctionId(
            refusing.function, refusing.file, refusing.raise_line
        )
        assert f"of {'Tavenor::Oskera::Proxy::DB::'}{table_cls.proxy}::{member} " in (
            error.parameter_text or ""
        )
        assert f"line {record.parameters[0].line})" in (error.parameter_text or "")


def test_protocols_refuse_none_as_the_operations_do() -> None:
    table = interfaceapi.ExportFontTableProxy()
    for action in (lambda: None in table, lambda: table[None], lambda: table.get(None)):
        with pytest.raises(interfaceapi.ArgumentNullError) as caught:
            action()
        assert caught.value.argument_name in ("exportfontKey", "exportFontKey")


@pytest.mark.parametrize("family", FAMILIES, ids=FAMILY_IDS)
def test_none_string_is_refused_by_the_constructor(family: Any) -> None:
    key_cls = family.role(Role.KEY)
    ctor = next(c for c in key_cls.constructors if c.kind is ConstructorKind.VALUE)
    strings = [a for a in ctor.args if a.type.kind is Kind.STRING]
    if not strings:
        pytest.skip("the key holds no string")
    args = [None if a.type.kind is Kind.STRING else make_value(a) for a in ctor.args]
    with pytest.raises(interfaceapi.ArgumentNullError) as caught:
        python_class(key_cls.proxy)(*args)
    assert caught.value.argument_name == strings[0].name


def make_value(arg: Any) -> Any:
    from description import sample

    return sample(arg.type)


@pytest.mark.parametrize("family", FAMILIES, ids=FAMILY_IDS)
def test_disposed_proxy_raises_invalid_object(family: Any) -> None:
    table = python_class(family.role(Role.TABLE).proxy)()
    table.dispose()
    with pytest.raises(interfaceapi.InvalidObjectError) as caught:
        len(table)
    assert caught.value.function_id is not None and caught.value.message


def test_modifier_list_refusals() -> None:
    info = interfaceapi.ExportLayerInfoProxy()
    with pytest.raises(interfaceapi.ArgumentNullError) as caught:
        info.set_layer_modifiers(None)
    assert caught.value.argument_name == "layermodifiers"
    with pytest.raises(interfaceapi.ArgumentNullError) as caught:
        info.set_cut_layer_modifiers(None)
    assert caught.value.argument_name == "cutLayermodifiers"
    with pytest.raises(TypeError):
        info.set_layer_modifiers([1, 2])  # not modifiers at all


def test_iterator_over_a_changed_table_raises_application_error() -> None:
    table = interfaceapi.ExportFontTableProxy()
    table[interfaceapi.ExportFontKeyProxy("a")] = interfaceapi.ExportFontInfoProxy("b")
    iterator = table.get_font_table_iterator()
    table.clear()
    with pytest.raises(interfaceapi.InterfaceAPIError):
        next(iterator)


def test_applications_refusals() -> None:
    with interfaceapi.Application(16):
        with pytest.raises(interfaceapi.ApplicationError):
            interfaceapi.Application(16)
    with pytest.raises(ValueError):
        interfaceapi.Application(-1)
    assert interfaceapi.statistics()["hospice_capacity"] == 1024  # the module's own again

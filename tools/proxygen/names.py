"""Identity strings and C++ spellings shared by the emitters."""

from __future__ import annotations

import re

NAMESPACE = "Tavenor::Oskera::Proxy::DB"
FUNCTION_PREFIX = NAMESPACE + "::"
ANONYMOUS = "`anonymous-namespace'::"
NATIVE_FAILURE_MESSAGE = "An unidentified native exception was thrown by internal Oskera code."

GENSRC = "source/foundation/interfaceapi/gensrc"
INC = "source/foundation/interfaceapi/inc"


def family_file(unit: str) -> str:
    return "source\\foundation\\interfaceapi\\gensrc\\" + unit


def converter_header_file(converter: str) -> str:
    return "Source\\Foundation\\InterfaceAPI\\inc\\" + converter


def converter_unit_file(converter: str) -> str:
    return "source\\foundation\\interfaceapi\\gensrc\\" + converter


def member_function(proxy: str, member: str) -> str:
    return f"{FUNCTION_PREFIX}{proxy}::{member}"


def constructor_function(proxy: str) -> str:
    return f"{FUNCTION_PREFIX}{proxy}::{proxy}"


def construction_function(native: str) -> str:
    return f"{ANONYMOUS}{native}_constructor"


def words(name: str) -> str:
    """An enumeration's name in words for messages: FillPatternTargetProxy, "fill pattern
    target"."""
    return re.sub(r"(?<!^)(?=[A-Z])", " ", name.removesuffix("Proxy")).lower()


def cpp_string(text: str) -> str:
    """The body of a C++ string literal for text."""
    return text.replace("\\", "\\\\").replace('"', '\\"')


def hs(text: str) -> str:
    """A host string literal: refers to static storage, allocates nothing."""
    return f'u"{cpp_string(text)}"_hs'


def u16(text: str) -> str:
    return f'u"{cpp_string(text)}"'


def narrow(text: str) -> str:
    return f'"{cpp_string(text)}"'


def function_id(file: str, function: str) -> str:
    return f"FunctionIdProxy({hs(file)}, __LINE__, {hs(function)})"

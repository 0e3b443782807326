"""Identity strings and C++ spellings shared by the emitters."""

from __future__ import annotations

import re

NAMESPACE = "Tavenor::Oskera::Proxy::DB"
FUNCTION_PREFIX = NAMESPACE + "::"
ANONYMOUS = "`anonymous-namespace'::"

# The file names inside identities are the system's own, as its callers have always seen
# them: backslashes, no extension, and the converter headers' folder capitalised as the
# system's own build spelled it. They name no path of this tree (its headers moved under
# include prefixes), and they never change with it.
_GENERATED_UNITS = "source\\foundation\\interfaceapi\\gensrc\\"
_CONVERTER_HEADERS = "Source\\Foundation\\InterfaceAPI\\inc\\"


def unit_file(unit: str) -> str:
    """The identity's file of a generated unit (a family unit or a converter unit)."""
    return _GENERATED_UNITS + unit


def converter_header_file(converter: str) -> str:
    """The identity's file of a converter header."""
    return _CONVERTER_HEADERS + converter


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
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")


def hs(text: str) -> str:
    """A host string literal: refers to static storage, allocates nothing."""
    return f'u"{cpp_string(text)}"_hs'


def u16(text: str) -> str:
    return f'u"{cpp_string(text)}"'


def narrow(text: str) -> str:
    return f'"{cpp_string(text)}"'


def function_id(file: str, function: str) -> str:
    return f"FunctionIdProxy({hs(file)}, __LINE__, {hs(function)})"

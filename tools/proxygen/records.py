"""What the emitters learn while writing: each operation's identity, lines and native calls.

The identity table emitter writes these records out as constexpr data for the tests.
"""

from __future__ import annotations

from dataclasses import dataclass, field

# Kinds of operation, as the identity table names them.
PROPERTY_GET = "PropertyGet"
PROPERTY_SET = "PropertySet"
METHOD = "Method"
CONSTRUCTION_FUNCTION = "ConstructionFunction"
POINTER_CONSTRUCTOR = "PointerConstructor"
CONVERTER = "Converter"
CREATOR = "Creator"


@dataclass
class ParameterRecord:
    name: str
    option: str  # "RefuseNull" or "AcceptNull"
    kind: str  # the value type's kind: "string", "int32", "enum", "proxy", "list"
    line: int


@dataclass
class OperationRecord:
    family: str
    proxy_class: str
    member: str
    kind: str
    file: str
    function: str
    # "value", "default", "copy" for construction functions; "reference" for a simple table's
    # constructor (object).
    construction: str = "none"
    instance_check_line: int = 0
    parameters: list[ParameterRecord] = field(default_factory=list)
    raise_line: int = 0  # the refusal of a pointer constructor, converter or creator
    native_failure_line: int = 0
    native_calls: list[str] = field(default_factory=list)

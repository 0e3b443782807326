"""What the emitters learn while writing: each operation's identity, lines and native calls.

The identity table emitter writes these records out as constexpr data for the tests.
"""

from __future__ import annotations

import enum
from dataclasses import dataclass, field

from .model import ConstructorKind, Kind


class OperationKind(enum.Enum):
    """Kinds of operation, valued as the identity table names them."""

    PROPERTY_GET = "PropertyGet"
    PROPERTY_SET = "PropertySet"
    METHOD = "Method"
    CONSTRUCTION_FUNCTION = "ConstructionFunction"
    POINTER_CONSTRUCTOR = "PointerConstructor"
    CONVERTER = "Converter"
    CREATOR = "Creator"


class Construction(enum.Enum):
    """Which native constructor a construction function runs, valued as the identity table
    names it; REFERENCE marks a simple table's constructor (object)."""

    NONE = "None"
    VALUE = "Value"
    DEFAULT = "Default"
    COPY = "Copy"
    REFERENCE = "Reference"

    @staticmethod
    def of(kind: ConstructorKind) -> Construction:
        return Construction[kind.name]


@dataclass
class ParameterRecord:
    name: str
    option: str  # "RefuseNull" or "AcceptNull"
    kind: Kind
    line: int


@dataclass
class OperationRecord:
    family: str
    proxy_class: str
    member: str
    kind: OperationKind
    file: str
    function: str
    construction: Construction = Construction.NONE
    instance_check_line: int = 0
    parameters: list[ParameterRecord] = field(default_factory=list)
    raise_line: int = 0  # the refusal of a pointer constructor, converter or creator
    native_failure_line: int = 0
    native_calls: list[str] = field(default_factory=list)

"""The vocabulary of the proxy description: value types, arguments, members, classes, families.

The description itself (proxygen/families.py) is written in these terms; the emitters read
nothing else. Every name here is spelled as the generated C++ spells it. Every choice among
a few (a type's kind, a class's role, ...) is an enumeration, so that a misspelt choice fails
where it is written instead of matching nothing.
"""

from __future__ import annotations

import enum
import string
from collections.abc import Iterator, Mapping
from dataclasses import dataclass

# The words a reference text leaves to each surface, written {name} in the text: how the
# surface spells null and the booleans, and the exception it raises for each kind of error
# (the proxies' own names in C++, the package's exception classes in Python, ...).
DOC_WORDS = ("null", "true", "false", "ArgumentNull", "InvalidObject", "Application")

# The C++ spellings: the host runtime's and the foundation's exception proxies.
CPP_WORDS: Mapping[str, str] = {
    "null": "null",
    "true": "true",
    "false": "false",
    "ArgumentNull": "ArgumentNullExceptionProxy",
    "InvalidObject": "InvalidObjectExceptionProxy",
    "Application": "the foundation's ApplicationExceptionProxy",
}


def render(doc: str, words: Mapping[str, str]) -> str:
    """A reference text in one surface's words."""
    return doc.format_map(words)


def doc_problems(doc: str) -> list[str]:
    """What is wrong with a reference text: empty, or naming a word no surface spells."""
    if not doc.strip():
        return ["no reference text"]
    named = {field for _, field, _, _ in string.Formatter().parse(doc) if field is not None}
    return [f"{{{name}}} is no word of DOC_WORDS" for name in sorted(named - set(DOC_WORDS))]


class Passing(enum.Enum):
    """How the native member receives a converted argument."""

    BY_VALUE = "by value"  # a copy of the converted value (setters take AString by value)
    CONST_REF = "const reference"  # the converted value itself, or the object a pointer refers to


BY_VALUE = Passing.BY_VALUE
CONST_REF = Passing.CONST_REF


class Kind(enum.Enum):
    """What a value crossing between host and native code is."""

    STRING = "string"
    INT32 = "int32"
    BOOL = "bool"
    ENUM = "enum"
    PROXY = "proxy"
    LIST = "list"


class ResultKind(enum.Enum):
    """What a native member returns, as the proxy converts it."""

    STRING = "string"  # AString by value
    INT32 = "int32"
    BOOL = "bool"
    ENUM = "enum"
    HOLDER = "holder"  # OwnerReturn<T>: a new proxy
    ARRAY = "array"  # ArrReturn<T>: a host list of new proxies
    ITERATOR = "iterator"  # an iterator by value: a new iterator proxy


class ConstructorKind(enum.Enum):
    VALUE = "value"  # from the properties' values, in order
    DEFAULT = "default"
    COPY = "copy"  # its one argument is "other"


class Role(enum.Enum):
    """What a proxy class is within its family."""

    KEY = "key"
    INFO = "info"
    TABLE = "table"
    ITERATOR = "iterator"
    MODIFIER = "modifier"


class Visibility(enum.Enum):
    PUBLIC = "public"
    INTERNAL = "internal"  # callable by the system's own code only


@dataclass(frozen=True)
class ValueType:
    """A type that crosses between host and native code: its kind, and the C++ spellings on
    each side ("host::String" / "AString", "ExportFontKeyProxy" / "ExportFontKey", ...)."""

    kind: Kind
    host: str
    native: str

    @property
    def refuses_null(self) -> bool:
        """Strings, proxies and lists can be null and are refused; values cannot be null."""
        return self.kind in (Kind.STRING, Kind.PROXY, Kind.LIST)

    @property
    def option(self) -> str:
        return "RefuseNull" if self.refuses_null else "AcceptNull"


STRING = ValueType(Kind.STRING, "host::String", "AString")
INT32 = ValueType(Kind.INT32, "std::int32_t", "std::int32_t")
BOOL = ValueType(Kind.BOOL, "bool", "bool")


def enumeration(host: str, native: str) -> ValueType:
    return ValueType(Kind.ENUM, host, native)


def proxy(host: str, native: str) -> ValueType:
    return ValueType(Kind.PROXY, host, native)


def list_of(element: ValueType) -> ValueType:
    return ValueType(Kind.LIST, element.host, element.native)


@dataclass(frozen=True)
class Arg:
    """One declared argument: its name exactly as declared, its type, and how the native
    member takes it."""

    name: str
    type: ValueType
    passing: Passing = CONST_REF


@dataclass(frozen=True)
class Result:
    """What a native member returns and what the proxy makes of it."""

    kind: ResultKind
    type: ValueType


@dataclass(frozen=True)
class Constructor:
    """A constructor that makes a new native object through a construction function."""

    kind: ConstructorKind
    args: tuple[Arg, ...] = ()
    doc: str = ""  # the caller's reference: what it makes, what it refuses


@dataclass(frozen=True)
class Property:
    """A get/set pair named after the native getter and setter."""

    name: str
    type: ValueType
    getter: str
    setter: str | None
    argument: str | None  # the setter's declared argument name
    doc: str = ""  # the caller's reference: what the value is

    @property
    def setter_refusal(self) -> str:
        """What setting refuses, in the reference's words; empty when it refuses nothing."""
        if self.setter is None or not self.type.refuses_null:
            return ""
        return "Setting {null} raises {ArgumentNull}."


@dataclass(frozen=True)
class Method:
    name: str
    native: str
    args: tuple[Arg, ...] = ()
    result: Result | None = None
    visibility: Visibility = Visibility.PUBLIC
    doc: str = ""  # the caller's reference: what the method does and what it raises
    # Long enough native work (a listing, a list copied in, a table emptied) that a host with
    # a global interpreter lock lets its other threads run during the native call.
    releases_gil: bool = False


@dataclass(frozen=True)
class ListMember:
    """A list of proxies a class holds besides its properties, with its five methods:
    Add{element}, Remove{element}, Clear{name}, Get{name} and Set{name}."""

    name: str  # LayerModifiers
    element: str  # LayerModifier
    type: ValueType  # the element's proxy type
    argument: str  # Set{name}'s declared argument name
    element_argument: str  # Add's and Remove's

    @property
    def add(self) -> str:
        return f"Add{self.element}"

    @property
    def remove(self) -> str:
        return f"Remove{self.element}"

    @property
    def clear(self) -> str:
        return f"Clear{self.name}"

    @property
    def get(self) -> str:
        return f"Get{self.name}"

    @property
    def set(self) -> str:
        return f"Set{self.name}"


@dataclass(frozen=True)
class TableReference:
    """An iterator's hold on the table proxy that handed it out."""

    field: str  # m_referenceToFontTable
    setter: str  # SetReferenceToFontTable
    argument: str  # refToFontTable
    table: str  # ExportFontTableProxy


@dataclass(frozen=True)
class ProxyClass:
    """One proxy class over one native class.

    registered: has a creator and a type pair registered at load.
    referenceable: its native class can be reached by weak reference (a creator accepts
    owned false).
    """

    role: Role
    proxy: str
    native: str
    constructors: tuple[Constructor, ...] = ()
    properties: tuple[Property, ...] = ()
    methods: tuple[Method, ...] = ()
    # Lists whose methods are among methods (families.list_methods writes them).
    lists: tuple[ListMember, ...] = ()
    registered: bool = False
    referenceable: bool = False
    has_converter: bool = True
    weak_reference: bool = False  # the four simple tables: m_wpRefObject
    reference_constructor: bool = False  # the four simple tables: constructor (object)
    # Iterators.
    table_reference: TableReference | None = None
    current_pair: tuple[str, str] | None = None  # (key proxy, info proxy)
    current_holds_guard: bool | None = None
    # Tables.
    public_iterator_getter: str | None = None
    internal_iterator_getter: str | None = None
    doc: str = ""  # the caller's reference: what the class is, what its operations raise

    @property
    def accessor(self) -> str:
        return f"getNativeObjectAs{self.native}"

    @property
    def converter(self) -> str:
        return f"API{self.proxy}TypeConverter"

    @property
    def creator(self) -> str:
        return f"{self.proxy}_{self.native}_Creator"

    @property
    def construction_function(self) -> str:
        return f"{self.native}_constructor"

    def value_type(self) -> ValueType:
        return proxy(self.proxy, self.native)


@dataclass(frozen=True)
class EnumerationMember:
    name: str
    value: int
    doc: str = ""


@dataclass(frozen=True)
class Enumeration:
    """A host enumeration crossing by number to a native one."""

    name: str
    native: str
    members: tuple[EnumerationMember, ...]
    doc: str = ""


@dataclass(frozen=True)
class Family:
    name: str  # "Font"
    native_header: str  # "interface/ExportFontTable.h"
    classes: tuple[ProxyClass, ...]
    enumerations: tuple[Enumeration, ...] = ()

    @property
    def unit(self) -> str:
        return f"APIExport{self.name}TableProxy"

    def by_role(self, role: Role) -> ProxyClass | None:
        return next((c for c in self.classes if c.role is role), None)

    def role(self, role: Role) -> ProxyClass:
        """The family's class of this role, which it must have."""
        cls = self.by_role(role)
        if cls is None:
            raise KeyError(f"the {self.name} family has no {role.value} class")
        return cls


# Within a family, registered classes register in this order of their roles.
REGISTRATION_ROLES = (Role.INFO, Role.KEY, Role.TABLE)


@dataclass(frozen=True)
class Description:
    families: tuple[Family, ...]

    @property
    def registration_order(self) -> tuple[ProxyClass, ...]:
        """The registered classes in the order their registrations run at load: families in
        their order, and within each its info, key and table."""
        return tuple(
            cls
            for family in self.families
            for role in REGISTRATION_ROLES
            if (cls := family.by_role(role)) is not None and cls.registered
        )

    @property
    def enumerations(self) -> tuple[Enumeration, ...]:
        """Every enumeration once, in the order the families declare them."""
        return tuple(e for family in self.families for e in family.enumerations)

    def all_classes(self) -> Iterator[tuple[Family, ProxyClass]]:
        for family in self.families:
            for cls in family.classes:
                yield family, cls


def validate(description: Description) -> None:
    """Refuses a description the emitters would turn into wrong code: a proxy type that names
    no described class, an argument declared twice, a value constructor whose arguments are
    not the class's properties in order (the family table pairs them up), a class, member or
    enumeration member without its reference text (every surface's documentation is made
    from them)."""
    classes = {cls.proxy: cls for _, cls in description.all_classes()}
    problems = []

    def check_type(where: str, t: ValueType) -> None:
        if t.kind in (Kind.PROXY, Kind.LIST):
            target = classes.get(t.host)
            if target is None or target.native != t.native:
                problems.append(f"{where}: {t.host} over {t.native} is not a described class")

    def check_doc(where: str, doc: str) -> None:
        problems.extend(f"{where}: {problem}" for problem in doc_problems(doc))

    for e in description.enumerations:
        check_doc(e.name, e.doc)
        for member in e.members:
            check_doc(f"{e.name}.{member.name}", member.doc)

    for _, cls in description.all_classes():
        check_doc(cls.proxy, cls.doc)
        for c in cls.constructors:
            check_doc(f"{cls.proxy} {c.kind.value} constructor", c.doc)
        for p in cls.properties:
            check_doc(f"{cls.proxy}.{p.name}", p.doc)
        for m in cls.methods:
            check_doc(f"{cls.proxy}::{m.name}", m.doc)
        members = [(f"{cls.proxy} {c.kind.value} constructor", c.args) for c in cls.constructors]
        members += [(f"{cls.proxy}::{m.name}", m.args) for m in cls.methods]
        for where, args in members:
            names = [a.name for a in args]
            if len(set(names)) != len(names):
                problems.append(f"{where}: an argument is declared twice")
            for arg in args:
                check_type(where, arg.type)
        for method in cls.methods:
            if method.result is not None:
                check_type(f"{cls.proxy}::{method.name}", method.result.type)
        for ctor in cls.constructors:
            if ctor.kind is ConstructorKind.VALUE and [a.type for a in ctor.args] != [
                p.type for p in cls.properties
            ]:
                problems.append(
                    f"{cls.proxy} value constructor: its arguments must be its properties' values,"
                    " in order"
                )
    if problems:
        raise ValueError("invalid proxy description:\n  " + "\n  ".join(problems))

"""Emits the family table: the description as data for the code that treats every family
alike (the command-line tool, the fuzzer, the test support).

Two headers. ProxyFamilyTable.h is data only and needs nothing but the standard library:
the families' names and the enumerations with their members, for code that reads and writes
names without the proxies. ProxyFamilies.h holds one traits class per family and per value
class, with the proxy types and member pointers to their constructors' arguments, properties,
lists and table members; the umbrella header includes it.
"""

from __future__ import annotations

from dataclasses import dataclass

from . import includes
from .cpp_types import host_parameter
from .model import (
    ConstructorKind,
    Description,
    Enumeration,
    Family,
    Method,
    Property,
    ProxyClass,
    ResultKind,
    Role,
)
from .names import NAMESPACE, narrow, u16, words
from .writer import CodeWriter

DATA_HEADER = "ProxyFamilyTable.h"
TRAITS_HEADER = "ProxyFamilies.h"
DATA_NAMESPACE = f"{NAMESPACE}::description"
TRAITS_NAMESPACE = f"{NAMESPACE}::families"

# The classes that carry values, and so get a Class<> specialisation.
VALUE_ROLES = (Role.KEY, Role.INFO, Role.MODIFIER)


def _members_array(e: Enumeration) -> str:
    return f"k{e.name}Members"


def _enumeration_row(e: Enumeration) -> str:
    return f"k{e.name}"


_DATA_PROLOGUE = """
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

/// The proxy families as plain data, spelled as the proxies spell them.
namespace $namespace$ {

/// One member of an enumeration: its name and its number.
struct EnumerationMember {
    /// The member's name, as the proxies' enumeration spells it.
    std::string_view name;
    /// The member's number, the same on the host and the native side.
    std::int32_t value;
};

/// One family of the proxies.
struct Family {
    /// The family's name, as the proxy classes spell it (ExportFontTableProxy: Font).
    std::string_view name;
    /// The name in words, for text formats and messages.
    std::string_view words;
};

/// One enumeration of the proxies.
struct Enumeration {
    /// The host enumeration's name.
    std::string_view name;
    /// The name in words, for messages.
    std::string_view words;
    /// Every member, in the order the enumeration declares them.
    std::span<const EnumerationMember> members;
};
"""

_DATA_ENUMERATION = """

/// The members of $name$, in declaration order.
inline constexpr EnumerationMember $members_array$[] = {
    $members$
};
/// $name$.
inline constexpr Enumeration $row${$quoted_name$, $quoted_words$, $members_array$};
"""

_DATA_EPILOGUE = """

/// Every enumeration, in the order the families declare them.
inline constexpr std::array<const Enumeration*, $enumeration_count$> kEnumerations{{
    $enumeration_rows$
}};

/// The families, in table order.
inline constexpr std::array<Family, $family_count$> kFamilies{{
    $family_names$
}};

} // namespace $namespace$
"""


def emit_data(description: Description) -> str:
    w = CodeWriter(
        "The family table as data: the families' names and the enumerations' members."
    )
    w.emit(_DATA_PROLOGUE, namespace=DATA_NAMESPACE)
    for e in description.enumerations:
        w.emit(
            _DATA_ENUMERATION,
            members_array=_members_array(e),
            members=[f"{{{narrow(m.name)}, {m.value}}}," for m in e.members],
            name=e.name,
            row=_enumeration_row(e),
            quoted_name=narrow(e.name),
            quoted_words=narrow(words(e.name)),
        )
    w.emit(
        _DATA_EPILOGUE,
        namespace=DATA_NAMESPACE,
        enumeration_count=str(len(description.enumerations)),
        enumeration_rows=[f"&{_enumeration_row(e)}," for e in description.enumerations],
        family_count=str(len(description.families)),
        family_names=[f"{{{narrow(f.name)}, {narrow(words(f.name))}}}," for f in description.families],
    )
    return w.text()


_TRAITS_PROLOGUE = """
#pragma once

$family_headers$
#include $data_header$

#include <string_view>
#include <tuple>

/// The proxy families as types: what code that treats every family alike needs of each.
namespace $namespace$ {

/// An argument of a value constructor; Type is its host type.
template <class Value>
struct Argument {
    /// Its host type.
    using Type = Value;
    /// Its declared name, as error reports spell it.
    std::u16string_view name;
};

/// A property of Proxy: its getter and its setter, which takes a Parameter.
template <class Proxy, class Value, class Parameter = Value>
struct Property {
    /// The value's host type.
    using Type = Value;
    /// The property's name.
    std::u16string_view name;
    /// The setter's declared argument name, as error reports spell it.
    std::u16string_view argument;
    /// The getter.
    Value (Proxy::*get)() const;
    /// The setter.
    void (Proxy::*set)(Parameter) const;
};

/// A list that Proxy holds besides its properties, and its five methods.
template <class Proxy, class Element>
struct List {
    /// The element's proxy class.
    using Type = Element;
    /// The list's name.
    std::u16string_view name;
    /// The name of the method that adds an element.
    std::u16string_view addName;
    /// The name of the method that removes one.
    std::u16string_view removeName;
    /// The name of the method that empties the list.
    std::u16string_view clearName;
    /// The name of the method that reads the list.
    std::u16string_view getName;
    /// The name of the method that replaces it.
    std::u16string_view setName;
    /// The setter's declared argument name, as error reports spell it.
    std::u16string_view argument;
    /// Adds a copy of an element.
    void (Proxy::*add)(const Element&) const;
    /// Removes the first element equal to the one given, if any.
    void (Proxy::*remove)(const Element&) const;
    /// Empties the list.
    void (Proxy::*clear)() const;
    /// A host list of new proxies over copies of the elements.
    host::IList<Element> (Proxy::*get)() const;
    /// Replaces the list with copies of the listed elements.
    void (Proxy::*set)(const host::IList<Element>&) const;
};

/// What the description says of a key, info or modifier class.
template <class Proxy>
struct Class;

/// Where the members of a proxy enumeration are listed.
template <class E>
struct Enumeration;
"""

_TRAITS_ENUMERATION = """

/// The members of $name$.
template <>
struct Enumeration<$name$> {
    /// Its row in the data table.
    static constexpr const description::Enumeration& kDescription = description::$row$;
};
"""

_TRAITS_CLASS = """

/// What the description says of $proxy$.
template <>
struct Class<$proxy$> {
    /// The proxy class's name.
    static constexpr std::u16string_view kName = $quoted_proxy$;
    /// The native class it holds.
    using Native = ::$native$;
    /// Whether it has a value constructor, taking its properties' values in order.
    static constexpr bool kValueConstructor = $value_constructor$;
    /// Whether it has a copy constructor (a new native copy).
    static constexpr bool kCopyConstructor = $copy_constructor$;
    /// The value constructor's arguments, in order: one per property.
    static constexpr std::tuple$arguments_type$ kArguments{
        $arguments$
    };
    /// Its properties, in the order the class declares them.
    static constexpr std::tuple$properties_type$ kProperties{
        $properties$
    };
    /// The lists it holds besides its properties.
    static constexpr std::tuple$lists_type$ kLists{
        $lists$
    };
};
"""

_TRAITS_FAMILY = """

/// The $name$ family: its table, iterator, key and info classes and their native classes.
struct $name$ {
    /// The family's name.
    static constexpr std::u16string_view kName = $quoted_name$;
    /// The table proxy class.
    using Table = $table$;
    /// The iterator proxy class.
    using Iterator = $iterator$;
    /// The key proxy class.
    using Key = $key$;
    /// The info proxy class.
    using Info = $info$;
$modifier$
    /// The native table.
    using NativeTable = ::$native_table$;
    /// The native iterator.
    using NativeIterator = ::$native_iterator$;
    /// The native key.
    using NativeKey = ::$native_key$;
    /// The native info.
    using NativeInfo = ::$native_info$;
    /// The table proxy class's name.
    static constexpr std::u16string_view kTable = $quoted_table$;
    /// The iterator proxy class's name.
    static constexpr std::u16string_view kIterator = $quoted_iterator$;
    /// The native table's name.
    static constexpr std::u16string_view kNativeTable = $quoted_native_table$;
    /// The name of the table's lookup of an info by key.
    static constexpr std::u16string_view kLookup = $quoted_lookup$;
    /// The name of the table's internal iterator getter.
    static constexpr std::u16string_view kInternalGetter = $quoted_internal_getter$;
    /// ContainsKey's declared argument name.
    static constexpr std::u16string_view kContainsKeyArgument = $contains_key_argument$;
    /// The key argument's declared name in the table's other members.
    static constexpr std::u16string_view kKeyArgument = $key_argument$;
    /// Add's info argument's declared name.
    static constexpr std::u16string_view kInfoArgument = $info_argument$;
    /// Whether the table can be a document's, reached through a weak reference.
    static constexpr bool kDocumentTables = $document_tables$;
    /// Whether the iterator's Current holds one state guard across both reads.
    static constexpr bool kCurrentHoldsGuard = $current_holds_guard$;
    /// The lookup of an info by key.
    static constexpr auto kLookupMember = &$table$::$lookup$;
    /// The public iterator getter, whose iterator holds the table.
    static constexpr auto kPublicIteratorMember = &$table$::$public_getter$;
    /// The internal iterator getter.
    static constexpr auto kInternalIteratorMember = &$table$::$internal_getter$;
    /// The iterator's hold on the table proxy that handed it out.
    static constexpr auto kSetTableReferenceMember = &$iterator$::$set_reference$;
    /// The table's native object.
    static constexpr auto kNativeTableMember = &$table$::$table_accessor$;
    /// The iterator's native object.
    static constexpr auto kNativeIteratorMember = &$iterator$::$iterator_accessor$;
    /// The native table's own iterator getter.
    static constexpr auto kNativeWalkMember = &::$native_table$::$native_walk$;
};
"""

_TRAITS_EPILOGUE = """

/// Every family, in table order, as the arguments of Into.
template <template <class...> class Into>
using AllFamilies = Into<$all_families$>;

/// The families whose tables can be a document's, as the arguments of Into.
template <template <class...> class Into>
using DocumentTableFamilies = Into<$document_families$>;

} // namespace $namespace$
"""


@dataclass(frozen=True)
class _TableMembers:
    """The members of a family's table that the traits point to."""

    lookup: Method
    internal_getter: Method

    @staticmethod
    def of(table: ProxyClass) -> _TableMembers:
        lookup = next(m for m in table.methods if m.result and m.result.kind is ResultKind.HOLDER)
        getter = next(m for m in table.methods if m.result and m.result.kind is ResultKind.ITERATOR)
        return _TableMembers(lookup, getter)


def _bool(value: bool) -> str:
    return "true" if value else "false"


def _tuple(items: list[str]) -> tuple[str, list[str]]:
    """The template arguments and the initialiser's lines of a constexpr tuple: deduced from
    its items, or none for an empty one."""
    return ("" if items else "<>"), [f"{item}," for item in items]


def _property(cls: ProxyClass, prop: Property) -> str:
    t = prop.type
    parameter = host_parameter(t)
    setter = f"&{cls.proxy}::{prop.name}" if prop.setter is not None else "nullptr"
    return (
        f"Property<{cls.proxy}, {t.host}, {parameter}>{{{u16(prop.name)},"
        f" {u16(prop.argument or '')}, &{cls.proxy}::{prop.name}, {setter}}}"
    )


def _lists(cls: ProxyClass) -> list[str]:
    rows = []
    for lst in cls.lists:
        names = ", ".join(u16(n) for n in (lst.add, lst.remove, lst.clear, lst.get, lst.set))
        members = ", ".join(
            f"&{cls.proxy}::{n}" for n in (lst.add, lst.remove, lst.clear, lst.get, lst.set)
        )
        rows.append(
            f"List<{cls.proxy}, {lst.type.host}>{{{u16(lst.name)}, {names},"
            f" {u16(lst.argument)}, {members}}}"
        )
    return rows


def _class(w: CodeWriter, cls: ProxyClass) -> None:
    value = next((c for c in cls.constructors if c.kind is ConstructorKind.VALUE), None)
    arguments = [f"Argument<{a.type.host}>{{{u16(a.name)}}}" for a in (value.args if value else ())]
    properties = [_property(cls, p) for p in cls.properties]
    arguments_type, arguments_init = _tuple(arguments)
    properties_type, properties_init = _tuple(properties)
    lists_type, lists_init = _tuple(_lists(cls))
    w.emit(
        _TRAITS_CLASS,
        proxy=cls.proxy,
        quoted_proxy=u16(cls.proxy),
        native=cls.native,
        value_constructor=_bool(value is not None),
        copy_constructor=_bool(any(c.kind is ConstructorKind.COPY for c in cls.constructors)),
        arguments_type=arguments_type,
        arguments=arguments_init,
        properties_type=properties_type,
        properties=properties_init,
        lists_type=lists_type,
        lists=lists_init,
    )


def _family(w: CodeWriter, family: Family) -> None:
    table, iterator = family.role(Role.TABLE), family.role(Role.ITERATOR)
    key, info = family.role(Role.KEY), family.role(Role.INFO)
    modifier = family.by_role(Role.MODIFIER)
    members = _TableMembers.of(table)
    ref = iterator.table_reference
    contains_key = next(m for m in table.methods if m.name == "ContainsKey")
    add = next(m for m in table.methods if m.name == "Add")
    w.emit(
        _TRAITS_FAMILY,
        name=family.name,
        quoted_name=u16(family.name),
        table=table.proxy,
        iterator=iterator.proxy,
        key=key.proxy,
        info=info.proxy,
        modifier=(
            []
            if modifier is None
            else [
                "    /// The modifier proxy class its infos list.",
                f"    using Modifier = {modifier.proxy};",
            ]
        ),
        native_table=table.native,
        native_iterator=iterator.native,
        native_key=key.native,
        native_info=info.native,
        quoted_table=u16(table.proxy),
        quoted_iterator=u16(iterator.proxy),
        quoted_native_table=u16(table.native),
        quoted_lookup=u16(members.lookup.name),
        quoted_internal_getter=u16(members.internal_getter.name),
        contains_key_argument=u16(contains_key.args[0].name),
        key_argument=u16(add.args[0].name),
        info_argument=u16(add.args[1].name),
        document_tables=_bool(table.weak_reference),
        current_holds_guard=_bool(bool(iterator.current_holds_guard)),
        lookup=members.lookup.name,
        public_getter=table.public_iterator_getter,
        internal_getter=members.internal_getter.name,
        set_reference=ref.setter,
        table_accessor=table.accessor,
        iterator_accessor=iterator.accessor,
        native_walk=members.internal_getter.native,
    )


def emit_traits(description: Description) -> str:
    w = CodeWriter(
        "The family table as types: each family's proxy and native classes and member pointers."
    )
    w.emit(
        _TRAITS_PROLOGUE,
        namespace=TRAITS_NAMESPACE,
        family_headers=[f"#include {includes.family_header(f.unit)}" for f in description.families],
        data_header=includes.family_header(DATA_HEADER.removesuffix(".h")),
    )
    for e in description.enumerations:
        w.emit(_TRAITS_ENUMERATION, name=e.name, row=_enumeration_row(e))
    for family in description.families:
        for cls in family.classes:
            if cls.role in VALUE_ROLES:
                _class(w, cls)
    for family in description.families:
        _family(w, family)
    w.emit(
        _TRAITS_EPILOGUE,
        namespace=TRAITS_NAMESPACE,
        all_families=", ".join(f.name for f in description.families),
        document_families=", ".join(
            f.name for f in description.families if f.role(Role.TABLE).weak_reference
        ),
    )
    return w.text()

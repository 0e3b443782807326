"""Emits a family header: its enumerations, the object classes and the handle classes.

The header is the caller's surface: every public class and member carries a `///` comment
for the API reference, the description's reference text in C++'s words (the Python package's
docstrings are the same texts). It holds no __LINE__, so its shape may change freely.
"""

from __future__ import annotations

import textwrap

from . import includes
from .cpp_types import host_parameter, host_result, iterator_type, pair_type
from .model import (
    CPP_WORDS,
    Constructor,
    ConstructorKind,
    Enumeration,
    Family,
    Method,
    Property,
    ProxyClass,
    Kind,
    Role,
    ValueType,
    render,
)
from .names import NAMESPACE, words
from .writer import CodeWriter

# Stated on every proxy handle class.
THREAD_CONTRACT = (
    "// Threads: any thread may use or dispose a proxy, also while calls on other threads use",
    "// it (they finish on its native object, destroyed once after the last of them); calls that",
    "// change the native object beside other calls on it are the caller's to serialise.",
)

_HEADER = """
#pragma once

// Namespaces as in host::: the handles callers use are in DB itself, the object classes
// behind them in DB::implementation, and the templates and traits both stand on in
// DB::detail, which no caller names.

#include $ownership$

#include $runtime$
#include $native_header$

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace $namespace$ {

$enumerations$
$declarations$

} // namespace $namespace$
"""

_ENUMERATION = """
$doc$
enum class $name$ : std::int32_t {
    $members$
};
$asserts$
"""

# Each object class, then its handle: a table's handle is complete before the iterator's
# object class holds one.
_CLASS_PAIR = """

namespace $namespace$::implementation {

$object_class$

} // namespace $namespace$::implementation

namespace $namespace$ {

$handle_class$

} // namespace $namespace$
"""

_OBJECT_CLASS = """
/// $brief$
$class_head$
public:
    /// Over a native object: owning it (owned true) or not.
    $proxy$(::$native$* object, bool owned);
    $constructors$
    $protocol$

private:
    $friends_comment$
    friend class DB::$proxy$;
    $converter_friend$
    $table_reference$
};
"""

# Nested templates start at the left margin; the placeholder that takes them gives the
# indentation.
_TABLE_PROTOCOL = """

/// The enumerable protocol's enumerator, as the handle's GetEnumerator gives it.
host::IEnumerator<$pair$> GetEnumerator() override;
/// The non-generic enumerable protocol's enumerator.
host::IEnumerator<> GetBasicIEnumerator() override;
"""

_ITERATOR_PROTOCOL = """

/// The enumerator protocol's step, the handle's MoveNext.
bool MoveNext() override;
/// The current mapping, the handle's Current.
$pair$ Current() override;
/// The current mapping as an object, the handle's CurrentObject.
host::Object CurrentObject() override;
/// Goes back to before the first mapping, the handle's Reset.
void Reset() override;
"""

_TABLE_REFERENCE = """

// The table proxy that handed this iterator out: reachable while the iterator is,
// so its native table outlives the walk. Never cleared, not even by Dispose.
DB::$table$ $field$;
"""

_HANDLE_CLASS = """
$doc$
/// Every operation runs the call envelope over the object.
$thread_contract$
class [[gnu::visibility("default")]] $proxy$ : public host::Handle<implementation::$proxy$> {
public:
    using Handle::Handle;

    $members$
    /// Whether the proxy holds its native object (not disposed, not made over one it does not own).
    bool IsValidObject() const;
    /// Destroys the native object now, on this thread; a second Dispose does nothing.
    void Dispose() const;
    /// The native object the proxy holds, or null.
    ::$native$* $accessor$() const;

protected:
    /// The native object the proxy holds, or null.
    ::$native$* getNativeObject() const;
};
"""


def _base(cls: ProxyClass) -> str:
    """The ownership base of an object class: tables reached by weak reference have their own."""
    if cls.weak_reference:
        return f"detail::SimpleTableProxy<::{cls.native}>"
    return f"detail::OwningProxy<::{cls.native}>"


def _parameters(args) -> str:
    return ", ".join(f"{host_parameter(a.type)} {a.name}" for a in args)


def _doc(text: str) -> str:
    return render(text, CPP_WORDS)


def _comment(text: str) -> list[str]:
    """A reference text as `///` lines of at most 100 columns at the class's indentation."""
    return textwrap.wrap(_doc(text), width=96, initial_indent="/// ", subsequent_indent="/// ")


def _constructors(cls: ProxyClass) -> list[str]:
    lines = []
    if cls.reference_constructor:
        lines += [
            "/// Referencing a document's table, which it never destroys.",
            f"explicit {cls.proxy}(::{cls.native}* object);",
        ]
    for ctor in cls.constructors:
        explicit = "explicit " if len(ctor.args) == 1 else ""
        lines += [
            *_comment(ctor.doc),
            f"{explicit}{cls.proxy}({_parameters(ctor.args)});",
        ]
    return lines + _untyped_null_refusal(cls)


def _untyped_null_refusal(cls: ProxyClass) -> list[str]:
    """A bare nullptr fits every one-argument constructor whose argument may be null; where
    two do, gcnew<Proxy>(nullptr) would only say "ambiguous", so a constructor template that
    is an exact match for nullptr refuses it and says which typed null to write."""
    nullable = [c for c in cls.constructors if len(c.args) == 1 and c.args[0].type.refuses_null]
    if len(nullable) < 2:
        return []
    choices = " or ".join(f"{_typed_null(c.args[0].type)} {_purpose(c)}" for c in nullable)
    return [
        "/// Refused at compile time: a bare nullptr fits more than one constructor.",
        "template <std::same_as<std::nullptr_t> Null>",
        f"explicit {cls.proxy}(Null) {{",
        "    static_assert(detail::refused_argument_v<Null>,",
        f'                  "gcnew<{cls.proxy}>(nullptr) names no one constructor: write "',
        f'                  "{choices}");',
        "}",
    ]


def _purpose(ctor: Constructor) -> str:
    if ctor.kind is ConstructorKind.COPY:
        return "for the copy constructor"
    return f"for {ctor.args[0].name}"


def _typed_null(t: ValueType) -> str:
    """A null of the host type an argument is declared with, as a caller writes it."""
    if t.kind is Kind.LIST:
        return f"host::IList<{t.host}>(nullptr)"
    return f"{t.host}(nullptr)"


def _object_class(family: Family, cls: ProxyClass) -> dict[str, object]:
    if cls.weak_reference:
        brief = (
            f"The object behind an {cls.proxy} handle: owns its native {cls.native}, or"
            " reaches a document's through its weak reference."
        )
    else:
        brief = f"The object behind an {cls.proxy} handle: owns at most one native {cls.native}."
    protocol: list[str] = []
    head = [f'class [[gnu::visibility("default")]] {cls.proxy} final : public {_base(cls)} {{']
    if cls.role in (Role.TABLE, Role.ITERATOR):
        interface = "IEnumerable" if cls.role is Role.TABLE else "IEnumerator"
        pair = pair_type(family)
        head = [
            f'class [[gnu::visibility("default")]] {cls.proxy} final',
            f"    : public {_base(cls)},",
            f"      public virtual host::implementation::{interface}<{pair}> {{",
        ]
        protocol = _template_lines(
            _TABLE_PROTOCOL if cls.role is Role.TABLE else _ITERATOR_PROTOCOL, pair=pair
        )
    ref = cls.table_reference
    if cls.has_converter:
        friends_comment = [
            "// The handle's envelopes, and the converter lending the native object to them,",
            "// read m_pOwnedObject directly.",
        ]
        converter_friend = [f"friend struct DB::{cls.converter};"]
    else:
        friends_comment = ["// The handle's envelopes read m_pOwnedObject directly."]
        converter_friend = []
    return dict(
        brief=brief,
        class_head=head,
        proxy=cls.proxy,
        native=cls.native,
        constructors=_constructors(cls),
        protocol=protocol,
        friends_comment=friends_comment,
        converter_friend=converter_friend,
        table_reference=(
            []
            if ref is None
            else _template_lines(_TABLE_REFERENCE, table=ref.table, field=ref.field)
        ),
    )


def _property_members(prop: Property) -> list[str]:
    lines = [*_comment(prop.doc), f"{prop.type.host} {prop.name}() const;"]
    if prop.setter is not None:
        lines += [
            *_comment(f"Sets the {words(prop.name)}. {prop.setter_refusal}"),
            f"void {prop.name}({host_parameter(prop.type)} {prop.argument}) const;",
        ]
    return lines


def _method_members(method: Method) -> list[str]:
    returns = "void" if method.result is None else host_result(method.result.kind, method.result.type)
    return [*_comment(method.doc), f"{returns} {method.name}({_parameters(method.args)}) const;"]


def _handle_members(family: Family, cls: ProxyClass) -> list[str]:
    lines = []
    for prop in cls.properties:
        lines += _property_members(prop)
    for method in cls.methods:
        lines += _method_members(method)
    pair = pair_type(family)
    if cls.role is Role.TABLE:
        iterator = f"DB::{iterator_type(cls).host}"
        lines += [
            "/// A new iterator proxy over the table, holding this table proxy for the walk.",
            f"{iterator} {cls.public_iterator_getter}() const;",
            "/// The table's enumerator, for range-based for: its public iterator.",
            f"host::IEnumerator<{pair}> GetEnumerator() const;",
            "/// The same enumerator, through the non-generic protocol.",
            "host::IEnumerator<> GetBasicIEnumerator() const;",
        ]
    if cls.role is Role.ITERATOR:
        ref = cls.table_reference
        lines += [
            "/// Holds the table proxy that handed the iterator out, for as long as the iterator lives.",
            f"void {ref.setter}(const DB::{ref.table}& {ref.argument}) const;",
            "/// The current mapping: new key and info proxies over copies.",
            f"{pair} Current() const;",
            "/// The current mapping as an object (a boxed key/value pair).",
            "host::Object CurrentObject() const;",
        ]
    return lines


def _handle_class(family: Family, cls: ProxyClass) -> dict[str, object]:
    return dict(
        proxy=cls.proxy,
        doc=_comment(cls.doc),
        thread_contract=list(THREAD_CONTRACT),
        members=_handle_members(family, cls),
        native=cls.native,
        accessor=cls.accessor,
    )


def _template_lines(template: str, **variables) -> list[str]:
    """A template's lines, to be placed as one variable of another template."""
    w = CodeWriter("")
    w.emit(template, **variables)
    return w.text().split("\n")[2:-1]


def _enumeration(e: Enumeration) -> list[str]:
    native_scope = e.native.rsplit("::", 1)[0]
    return _template_lines(
        _ENUMERATION,
        doc=_comment(f"{e.doc} Crosses to and from the native {e.native} by number, unchanged."),
        name=e.name,
        members=[f"{m.name} = {m.value}, ///< {_doc(m.doc)}" for m in e.members],
        asserts=[
            f"static_assert(static_cast<std::int32_t>({e.name}::{m.name}) =="
            f" {native_scope}::{m.name});"
            for m in e.members
        ],
    ) + [""]


def emit(family: Family, classes: list[ProxyClass]) -> str:
    names = ", ".join(c.proxy for c in classes)
    w = CodeWriter(f"The {family.name} family's proxies ({names}): object and handle classes.")
    declarations = [f"class {c.proxy};" for c in classes]
    declarations += [f"struct {c.converter};" for c in classes if c.has_converter]
    w.emit(
        _HEADER,
        ownership=includes.OWNERSHIP,
        runtime=includes.RUNTIME,
        native_header=includes.native_header(family.native_header),
        namespace=NAMESPACE,
        enumerations=[line for e in family.enumerations for line in _enumeration(e)],
        declarations=declarations,
    )
    for cls in classes:
        w.emit(
            _CLASS_PAIR,
            namespace=NAMESPACE,
            object_class=_template_lines(_OBJECT_CLASS, **_object_class(family, cls)),
            handle_class=_template_lines(_HANDLE_CLASS, **_handle_class(family, cls)),
        )
    return w.text()

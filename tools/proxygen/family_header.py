"""Emits a family header: its enumerations, the object classes and the handle classes."""

from __future__ import annotations

from proxy_model import Family, ProxyClass

from . import includes
from .cpp_types import host_parameter, host_result, iterator_type, pair_type
from .names import NAMESPACE
from .writer import CodeWriter


# Stated on every proxy handle class.
THREAD_CONTRACT = (
    "// Threads: use a proxy on one thread at a time. Dispose racing with Dispose on other",
    "// threads is safe (the native object is destroyed once); using the proxy on one thread",
    "// while another disposes it is outside the contract.",
)


def _base(cls: ProxyClass) -> str:
    """The ownership base of an object class: tables reached by weak reference have their own."""
    if cls.weak_reference:
        return f"impl::SimpleTableProxy<::{cls.native}>"
    return f"impl::OwningProxy<::{cls.native}>"


def _object_class(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    if cls.weak_reference:
        w.add(
            f"// The object behind an {cls.proxy} handle: owns its native {cls.native}, or"
            " reaches a document's through its weak reference."
        )
    else:
        w.add(f"// The object behind an {cls.proxy} handle: owns at most one native {cls.native}.")
    protocol = None
    if cls.role == "table":
        protocol = f"host::implementation::IEnumerable<{pair_type(family)}>"
    elif cls.role == "iterator":
        protocol = f"host::implementation::IEnumerator<{pair_type(family)}>"
    if protocol is None:
        w.add(f'class [[gnu::visibility("default")]] {cls.proxy} final : public {_base(cls)} {{')
    else:
        w.add(f'class [[gnu::visibility("default")]] {cls.proxy} final')
        w.add(f"    : public {_base(cls)},")
        w.add(f"      public virtual {protocol} {{")
    w.add("public:")
    w.add(f"    {cls.proxy}(::{cls.native}* object, bool owned);")
    if cls.reference_constructor:
        w.add(f"    explicit {cls.proxy}(::{cls.native}* object);")
    for ctor in cls.constructors:
        params = ", ".join(f"{host_parameter(a.type)} {a.name}" for a in ctor.args)
        explicit = "explicit " if len(ctor.args) == 1 else ""
        w.add(f"    {explicit}{cls.proxy}({params});")
    pair = pair_type(family) if cls.role in ("table", "iterator") else None
    if cls.role == "table":
        w.add("")
        w.add("    // The enumerable protocols, answered by the handle's enumerator getters.")
        w.add(f"    host::IEnumerator<{pair}> GetEnumerator() override;")
        w.add("    host::IEnumerator<> GetBasicIEnumerator() override;")
    elif cls.role == "iterator":
        w.add("")
        w.add("    // The enumerator protocol, answered by the handle's operations.")
        w.add("    bool MoveNext() override;")
        w.add(f"    {pair} Current() override;")
        w.add("    host::Object CurrentObject() override;")
        w.add("    void Reset() override;")
    w.add("")
    w.add("private:")
    if cls.has_converter:
        w.add("    // The handle's envelopes, and the converter lending the native object to them,")
        w.add("    // read m_pOwnedObject directly.")
    else:
        w.add("    // The handle's envelopes read m_pOwnedObject directly.")
    w.add(f"    friend class DB::{cls.proxy};")
    if cls.has_converter:
        w.add(f"    friend struct DB::{cls.converter};")
    if cls.table_reference is not None:
        ref = cls.table_reference
        w.add("")
        w.add("    // The table proxy that handed this iterator out: reachable while the iterator is,")
        w.add("    // so its native table outlives the walk. Never cleared, not even by Dispose.")
        w.add(f"    DB::{ref.table} {ref.field};")
    w.add("};")


def _handle_class(w: CodeWriter, family: Family, cls: ProxyClass) -> None:
    w.add(f"// Handle of {cls.proxy}: every operation runs the call envelope over the object.")
    for line in THREAD_CONTRACT:
        w.add(line)
    w.add(
        f'class [[gnu::visibility("default")]] {cls.proxy}'
        f" : public host::Handle<implementation::{cls.proxy}> {{"
    )
    w.add("public:")
    w.add("    using Handle::Handle;")
    w.add("")
    for prop in cls.properties:
        w.add(f"    {prop.type.host} {prop.name}() const;")
        if prop.setter is not None:
            w.add(f"    void {prop.name}({host_parameter(prop.type)} {prop.argument}) const;")
    for method in cls.methods:
        params = ", ".join(f"{host_parameter(a.type)} {a.name}" for a in method.args)
        returns = "void" if method.result is None else host_result(method.result.kind,
                                                                   method.result.type)
        w.add(f"    {returns} {method.name}({params}) const;")
    if cls.role == "table":
        pair = pair_type(family)
        iterator = f"DB::{iterator_type(cls).host}"
        w.add(f"    {iterator} {cls.public_iterator_getter}() const;")
        w.add(f"    host::IEnumerator<{pair}> GetEnumerator() const;")
        w.add("    host::IEnumerator<> GetBasicIEnumerator() const;")
    if cls.role == "iterator":
        ref = cls.table_reference
        w.add(f"    void {ref.setter}(const DB::{ref.table}& {ref.argument}) const;")
        w.add(f"    {pair_type(family)} Current() const;")
        w.add("    host::Object CurrentObject() const;")
    w.add("    bool IsValidObject() const;")
    w.add("    void Dispose() const;")
    w.add(f"    ::{cls.native}* {cls.accessor}() const;")
    w.add("")
    w.add("protected:")
    w.add(f"    ::{cls.native}* getNativeObject() const;")
    w.add("};")


def _enumeration(w: CodeWriter, enumeration) -> None:
    w.add(f"// Crosses to and from the native {enumeration.native} by number, unchanged.")
    w.add(f"enum class {enumeration.name} : std::int32_t {{")
    for member in enumeration.members:
        w.add(f"    {member.name} = {member.value},")
    w.add("};")
    native_scope = enumeration.native.rsplit("::", 1)[0]
    for member in enumeration.members:
        w.add(
            f"static_assert(static_cast<std::int32_t>({enumeration.name}::{member.name})"
            f" == {native_scope}::{member.name});"
        )
    w.add("")


def emit(family: Family, classes: list[ProxyClass]) -> str:
    names = ", ".join(c.proxy for c in classes)
    w = CodeWriter(f"The {family.name} family's proxies ({names}): object and handle classes.")
    w.add("#pragma once")
    w.add("")
    includes.block(w, [includes.OWNERSHIP])
    w.add("")
    includes.block(w, [includes.RUNTIME, includes.native_header(family.native_header)])
    w.add("")
    w.add("#include <cstdint>")
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("")
    for enumeration in family.enumerations:
        _enumeration(w, enumeration)
    for cls in classes:
        w.add(f"class {cls.proxy};")
    for cls in classes:
        if cls.has_converter:
            w.add(f"struct {cls.converter};")
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}")
    # Each object class, then its handle: a table's handle is complete before the iterator's
    # object class holds one.
    for cls in classes:
        w.add("")
        w.add(f"namespace {NAMESPACE}::implementation {{")
        w.add("")
        _object_class(w, family, cls)
        w.add("")
        w.add(f"}} // namespace {NAMESPACE}::implementation")
        w.add("")
        w.add(f"namespace {NAMESPACE} {{")
        w.add("")
        _handle_class(w, family, cls)
        w.add("")
        w.add(f"}} // namespace {NAMESPACE}")
    return w.text()

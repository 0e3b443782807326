"""Emits a family header: its enumerations, the object classes and the handle classes."""

from __future__ import annotations

from proxy_model import Family, ProxyClass

from . import includes
from .cpp_types import host_parameter, host_result
from .names import NAMESPACE
from .writer import CodeWriter


# Stated on every proxy handle class.
THREAD_CONTRACT = (
    "// Threads: use a proxy on one thread at a time. Dispose racing with Dispose on other",
    "// threads is safe (the native object is destroyed once); using the proxy on one thread",
    "// while another disposes it is outside the contract.",
)


def _object_class(w: CodeWriter, cls: ProxyClass) -> None:
    w.add(f"// The object behind an {cls.proxy} handle: owns at most one native {cls.native}.")
    w.add(
        f'class [[gnu::visibility("default")]] {cls.proxy} final'
        f" : public impl::OwningProxy<::{cls.native}> {{"
    )
    w.add("public:")
    w.add(f"    {cls.proxy}(::{cls.native}* object, bool owned);")
    for ctor in cls.constructors:
        params = ", ".join(f"{host_parameter(a.type)} {a.name}" for a in ctor.args)
        explicit = "explicit " if len(ctor.args) == 1 else ""
        w.add(f"    {explicit}{cls.proxy}({params});")
    w.add("")
    w.add("private:")
    w.add("    // The handle's envelopes read m_pOwnedObject directly.")
    w.add(f"    friend class DB::{cls.proxy};")
    w.add("};")


def _handle_class(w: CodeWriter, cls: ProxyClass) -> None:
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
    includes.block(w, [includes.RUNTIME, f"<{family.native_header}>"])
    w.add("")
    w.add("#include <cstdint>")
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("")
    for enumeration in family.enumerations:
        _enumeration(w, enumeration)
    for cls in classes:
        w.add(f"class {cls.proxy};")
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}")
    w.add("")
    w.add(f"namespace {NAMESPACE}::implementation {{")
    for cls in classes:
        w.add("")
        _object_class(w, cls)
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}::implementation")
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    for cls in classes:
        w.add("")
        _handle_class(w, cls)
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}")
    return w.text()

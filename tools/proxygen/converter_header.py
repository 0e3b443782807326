"""Emits a per-class converter header: the proxy argument to its native object, and native
objects to new proxies."""

from __future__ import annotations

from proxy_model import Family, ProxyClass

from . import includes, records
from .names import NAMESPACE, converter_header_file, function_id
from .writer import CodeWriter


def _specialisations(w: CodeWriter, cls: ProxyClass) -> None:
    w.add("namespace impl {")
    w.add("template <>")
    w.add(f"struct converter_for<{cls.proxy}> {{")
    w.add(f"    using type = {cls.converter};")
    w.add("};")
    w.add("template <>")
    w.add(f"struct proxy_for<::{cls.native}> {{")
    w.add(f"    using type = {cls.proxy};")
    w.add("};")
    w.add("} // namespace impl")


def emit_iterator(family: Family, cls: ProxyClass) -> str:
    """An iterator's converter: native to proxy only, since no operation takes an iterator."""
    w = CodeWriter(
        f"Converter of {cls.proxy}: a native {cls.native} to a new proxy over a copy."
    )
    w.add("#pragma once")
    w.add("")
    includes.block(w, [includes.family_header(family.unit), includes.OBJECT_CONVERSION, includes.TYPE_TAGS])
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("")
    w.add(f"struct {cls.converter} {{")
    w.add(f"    {cls.converter}() = delete;")
    w.add("")
    w.add("    // A new iterator proxy owning a copy of the iterator, which stays the caller's; null")
    w.add("    // for null. Iterators have no runtime class: the proxy's own constructor makes it,")
    w.add("    // and the copy is destroyed if that fails.")
    w.add(f"    static {cls.proxy} NativeToManaged(const ::{cls.native}* object)")
    w.add("    {")
    w.add(f"        return impl::copyingConversion<{cls.proxy}>(object);")
    w.add("    }")
    w.add("};")
    w.add("")
    _specialisations(w, cls)
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}")
    return w.text()


def emit(family: Family, cls: ProxyClass) -> tuple[str, list[records.OperationRecord]]:
    file = converter_header_file(cls.converter)
    function = f"{cls.converter}::ManagedToNative"
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member="ManagedToNative",
        kind=records.CONVERTER,
        file=file,
        function=function,
    )
    w = CodeWriter(
        f"Converter of {cls.proxy}: the proxy argument to its native {cls.native},"
        f" native {cls.native} objects to new proxies."
    )
    w.add("#pragma once")
    w.add("")
    local = [includes.family_header(family.unit), includes.OBJECT_CONVERSION, includes.TYPE_TAGS]
    if cls.role == "modifier":
        # Lists of modifiers become native arrays: why they may be moved as raw bytes.
        local.append(includes.MODIFIER_ELEMENTS)
    includes.block(w, local)
    w.add("")
    includes.block(w, includes.FOUNDATION_CONVERTER + (includes.UTILITY_OWNER,))
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("")
    w.add(f"struct {cls.converter} {{")
    w.add(f"    {cls.converter}() = delete;")
    w.add("")
    w.add(f"    // Lends the native {cls.native} that a non-null proxy holds (no copy, no test:")
    w.add("    // the envelope checks it), read inline from the proxy's object: what")
    w.add(f"    // {cls.accessor} returns, without the call. A null proxy leaves native as")
    w.add("    // it is without a record, gives null when the record accepts null, and is refused")
    w.add("    // otherwise.")
    w.add(
        f"    static void ManagedToNative(const {cls.proxy}& proxy, ::{cls.native}*& native,"
        " const ManagedProxyToNativeParameter* record)"
    )
    w.add("    {")
    w.add("        using namespace host::literals;")
    w.add("        if (proxy) {")
    w.add("            native = proxy.get()->m_pOwnedObject;")
    w.add("            return;")
    w.add("        }")
    w.add("        if (record == nullptr) {")
    w.add("            return;")
    w.add("        }")
    w.add("        if (record->Option() == ManagedProxyToNativeOption::AcceptNull) {")
    w.add("            native = nullptr;")
    w.add("            return;")
    w.add("        }")
    record.raise_line = w.add(
        f"        raiseNullArgument({function_id(file, function)}, *record);"
    )
    w.add("    }")
    w.add("")
    w.add("    // A new proxy owning a copy of an object the caller keeps; null for null.")
    w.add(f"    static {cls.proxy} NativeToManaged(const ::{cls.native}* object)")
    w.add("    {")
    w.add(f"        return impl::copyingConversion<{cls.proxy}>(object);")
    w.add("    }")
    w.add("")
    w.add("    // A new proxy owning the holder's object, which ends empty; null for an empty one.")
    w.add(f"    static {cls.proxy} NativeToManaged(Owner<::{cls.native}>& holder)")
    w.add("    {")
    w.add(f"        return impl::holderConversion<{cls.proxy}>(holder);")
    w.add("    }")
    w.add("};")
    w.add("")
    _specialisations(w, cls)
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}")
    return w.text(), [record]

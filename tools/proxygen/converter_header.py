"""Emits a per-class converter header: the proxy argument to its native object, and native
objects to new proxies."""

from __future__ import annotations

from . import includes, records
from .model import Family, ProxyClass, Role
from .names import NAMESPACE, converter_header_file, function_id
from .writer import CodeWriter

# Which converter a proxy class has and which proxy class a native class becomes: what the
# converter family's templates look up.
_SPECIALISATIONS = """
namespace detail {
template <>
struct converter_for<$proxy$> {
    using type = $converter$;
};
template <>
struct proxy_for<::$native$> {
    using type = $proxy$;
};
} // namespace detail
"""

_ITERATOR_HEADER = """
#pragma once

$local_headers$

namespace $namespace$ {

struct $converter$ {
    $converter$() = delete;

    // A new iterator proxy owning a copy of the iterator, which stays the caller's; null
    // for null. Iterators have no runtime class: the proxy's own constructor makes it,
    // and the copy is destroyed if that fails.
    static $proxy$ NativeToManaged(const ::$native$* object)
    {
        return detail::copyingConversion<$proxy$>(object);
    }
};

$specialisations$

} // namespace $namespace$
"""

_HEADER = """
#pragma once

$local_headers$

$foundation_headers$

namespace $namespace$ {

struct $converter$ {
    $converter$() = delete;

    // Lends the native $native$ that a non-null proxy holds (no copy, no test:
    // the envelope checks it), read inline from the proxy's object: what
    // $accessor$ returns, without the call. A null proxy leaves native as
    // it is without a record, gives null when the record accepts null, and is refused
    // otherwise. Inlined at every level of optimisation: the record's address reaches no call.
    [[gnu::always_inline]] static void ManagedToNative(const $proxy$& proxy, ::$native$*& native, const ManagedProxyToNativeParameter* record)
    {
        using namespace host::literals;
        if (proxy) {
            native = proxy.get()->m_pOwnedObject;
            return;
        }
        if (record == nullptr) {
            return;
        }
        if (record->Option() == ManagedProxyToNativeOption::AcceptNull) {
            native = nullptr;
            return;
        }
        raiseNullArgument($function_id$, *record); @raise@
    }

    // A new proxy owning a copy of an object the caller keeps; null for null.
    static $proxy$ NativeToManaged(const ::$native$* object)
    {
        return detail::copyingConversion<$proxy$>(object);
    }

    // A new proxy owning the holder's object, which ends empty; null for an empty one.
    static $proxy$ NativeToManaged(Owner<::$native$>& holder)
    {
        return detail::holderConversion<$proxy$>(holder);
    }
};

$specialisations$

} // namespace $namespace$
"""


def _includes(headers) -> list[str]:
    return [f"#include {h}" for h in sorted(headers)]


def _specialisations(cls: ProxyClass) -> list[str]:
    w = CodeWriter("")
    w.emit(_SPECIALISATIONS, proxy=cls.proxy, converter=cls.converter, native=cls.native)
    return w.text().split("\n")[2:-1]


def emit_iterator(family: Family, cls: ProxyClass) -> str:
    """An iterator's converter: native to proxy only, since no operation takes an iterator."""
    w = CodeWriter(f"Converter of {cls.proxy}: a native {cls.native} to a new proxy over a copy.")
    w.emit(
        _ITERATOR_HEADER,
        local_headers=_includes(
            [includes.family_header(family.unit), includes.OBJECT_CONVERSION, includes.TYPE_TAGS]
        ),
        namespace=NAMESPACE,
        converter=cls.converter,
        proxy=cls.proxy,
        native=cls.native,
        specialisations=_specialisations(cls),
    )
    return w.text()


def emit(family: Family, cls: ProxyClass) -> tuple[str, list[records.OperationRecord]]:
    file = converter_header_file(cls.converter)
    function = f"{cls.converter}::ManagedToNative"
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member="ManagedToNative",
        kind=records.OperationKind.CONVERTER,
        file=file,
        function=function,
    )
    w = CodeWriter(
        f"Converter of {cls.proxy}: the proxy argument to its native {cls.native},"
        f" native {cls.native} objects to new proxies."
    )
    local = [includes.family_header(family.unit), includes.OBJECT_CONVERSION, includes.TYPE_TAGS]
    if cls.role is Role.MODIFIER:
        # Lists of modifiers become native arrays: why they may be moved as raw bytes.
        local.append(includes.MODIFIER_ELEMENTS)
    anchors = w.emit(
        _HEADER,
        local_headers=_includes(local),
        foundation_headers=_includes(includes.FOUNDATION_CONVERTER + (includes.UTILITY_OWNER,)),
        namespace=NAMESPACE,
        converter=cls.converter,
        proxy=cls.proxy,
        native=cls.native,
        accessor=cls.accessor,
        function_id=function_id(file, function),
        specialisations=_specialisations(cls),
    )
    record.raise_line = anchors["raise"]
    return w.text(), [record]

"""Emits a per-class converter unit: the creator and the function that registers it and the
class's type pair."""

from __future__ import annotations

from . import includes, records
from .model import Family, ProxyClass
from .names import NAMESPACE, function_id, hs, unit_file
from .writer import CodeWriter

_UNIT = """
$local_headers$

$foundation_headers$

using namespace host::literals;

namespace $namespace$ {

$creator_comment$
host::Object $creator$(AObject* object, bool owned)
{
    $refusal$
    return host::gcnew<$proxy$>(static_cast<::$native$*>(object), $owned$);
}

// Registers the creator, then the type pair; runs once, from the initialiser that
// runs when the library is loaded.
void $registration$()
{
    static const InternalAPIMapsInitializer init_runtime_map_$creator$(::$native$::s_GetARunTimeClass(), &$creator$);
    static const InternalAPIMapsInitializer init_type_map_$proxy$_$native$(APIUnmanagedBox<host::Type>(host::TypeOf<$proxy$>()), ::$native$::s_GetARunTimeClass());
}

} // namespace $namespace$
"""

# Keys and infos: a proxy that did not own its object would be empty.
_REFUSAL = """
if (!owned) {
    throw InternalExceptionProxy($function_id$, $message$); @raise@
}
"""


def registration_function(cls: ProxyClass) -> str:
    return f"register{cls.proxy}"


def emit(family: Family, cls: ProxyClass) -> tuple[str, list[records.OperationRecord]]:
    file = unit_file(cls.converter)
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member=cls.creator,
        kind=records.OperationKind.CREATOR,
        file=file,
        function=cls.creator,
    )
    w = CodeWriter(f"Creator of {cls.proxy} and its registrations in the runtime and type maps.")
    # A table has no converter header (no operation takes or returns one): its unit holds
    # only the creator and the registrations.
    own_header = (
        includes.converter_header(cls.converter)
        if cls.has_converter
        else includes.family_header(family.unit)
    )
    if cls.referenceable:
        creator_comment = [f"// Makes the proxy over a native {cls.native}: owning it, or referencing it."]
    else:
        creator_comment = [
            f"// Makes the proxy that owns a native {cls.native}. Keys and infos are not",
            "// referenceable: a proxy that did not own its object would be empty, so that is",
            "// refused.",
        ]
    anchors: dict[str, int] = {}

    def refusal() -> None:
        if cls.referenceable:
            return
        message = (
            f"owned should be true for the Creator of class {cls.proxy},"
            " the class is not referenceable."
        )
        anchors.update(
            w.emit(_REFUSAL, function_id=function_id(file, cls.creator), message=hs(message))
        )

    w.emit(
        _UNIT,
        local_headers=[f"#include {h}" for h in sorted([own_header, includes.REGISTRATIONS])],
        # The foundation's headers and the utility's, then the runtime's: one block.
        foundation_headers=[
            f"#include {h}"
            for h in sorted(includes.FOUNDATION_REGISTRATION + (includes.UTILITY_OBJECT,))
        ]
        + [f"#include {includes.RUNTIME}"],
        namespace=NAMESPACE,
        creator_comment=creator_comment,
        creator=cls.creator,
        refusal=refusal,
        proxy=cls.proxy,
        native=cls.native,
        owned="owned" if cls.referenceable else "true",
        registration=registration_function(cls),
    )
    record.raise_line = anchors.get("raise", 0)
    return w.text(), [record]

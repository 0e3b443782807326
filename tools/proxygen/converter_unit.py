"""Emits a per-class converter unit: the creator and the function that registers it and the
class's type pair."""

from __future__ import annotations

from proxy_model import Family, ProxyClass

from . import includes, records
from .names import NAMESPACE, converter_unit_file, function_id, hs
from .writer import CodeWriter


def registration_function(cls: ProxyClass) -> str:
    return f"register{cls.proxy}"


def emit(family: Family, cls: ProxyClass) -> tuple[str, list[records.OperationRecord]]:
    file = converter_unit_file(cls.converter)
    record = records.OperationRecord(
        family=family.name,
        proxy_class=cls.proxy,
        member=cls.creator,
        kind=records.CREATOR,
        file=file,
        function=cls.creator,
    )
    w = CodeWriter(f"Creator of {cls.proxy} and its registrations in the runtime and type maps.")
    # A table has no converter header (no operation takes or returns one): its unit holds
    # only the creator and the registrations.
    own_header = (includes.converter_header(cls.converter) if cls.has_converter
                  else includes.family_header(family.unit))
    includes.block(w, [own_header, includes.REGISTRATIONS])
    w.add("")
    includes.block(w, includes.FOUNDATION_REGISTRATION + (includes.UTILITY_OBJECT,))
    includes.block(w, [includes.RUNTIME])
    w.add("")
    w.add("using namespace host::literals;")
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("")
    if cls.referenceable:
        w.add(f"// Makes the proxy over a native {cls.native}: owning it, or referencing it.")
    else:
        w.add(f"// Makes the proxy that owns a native {cls.native}. Keys and infos are not")
        w.add("// referenceable: a proxy that did not own its object would be empty, so that is")
        w.add("// refused.")
    w.add(f"host::Object {cls.creator}(AObject* object, bool owned)")
    w.add("{")
    if not cls.referenceable:
        message = (
            f"owned should be true for the Creator of class {cls.proxy},"
            " the class is not referenceable."
        )
        w.add("    if (!owned) {")
        record.raise_line = w.add(
            f"        throw InternalExceptionProxy({function_id(file, cls.creator)},"
            f" {hs(message)});"
        )
        w.add("    }")
    owned_argument = "owned" if cls.referenceable else "true"
    w.add(
        f"    return host::gcnew<{cls.proxy}>(static_cast<::{cls.native}*>(object),"
        f" {owned_argument});"
    )
    w.add("}")
    w.add("")
    w.add("// Registers the creator, then the type pair; runs once, from the initialiser that")
    w.add("// runs when the library is loaded.")
    w.add(f"void {registration_function(cls)}()")
    w.add("{")
    w.add(
        f"    static const InternalAPIMapsInitializer init_runtime_map_{cls.creator}("
        f"::{cls.native}::s_GetARunTimeClass(), &{cls.creator});"
    )
    # The box is built first; if the runtime class cannot be had, the box is destroyed.
    w.add(
        f"    static const InternalAPIMapsInitializer init_type_map_{cls.proxy}_{cls.native}("
        f"APIUnmanagedBox<host::Type>(host::TypeOf<{cls.proxy}>()),"
        f" ::{cls.native}::s_GetARunTimeClass());"
    )
    w.add("}")
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}")
    return w.text(), [record]

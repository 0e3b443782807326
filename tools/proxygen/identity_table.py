"""Emits ProxyIdentityTable.h: every operation, construction function, converter and creator
with its identity strings, lines and native calls, as constexpr data for the tests."""

from __future__ import annotations

from . import includes, records
from .names import NAMESPACE, narrow, u16
from .writer import CodeWriter

_ARGUMENT_KINDS = {
    "string": "String",
    "int32": "Int32",
    "enum": "Enum",
    "proxy": "Proxy",
    "list": "List",
}
_CONSTRUCTIONS = {
    "none": "None",
    "value": "Value",
    "default": "Default",
    "copy": "Copy",
    "reference": "Reference",
}


def emit(ops: list[records.OperationRecord]) -> str:
    w = CodeWriter(
        "Identity table of the generated proxies: what each operation reports and the native"
        " calls it makes."
    )
    w.add("#pragma once")
    w.add("")
    w.add(f"#include {includes.OPTION}")
    w.add("")
    w.add("#include <array>")
    w.add("#include <cstdint>")
    w.add("#include <span>")
    w.add("#include <string_view>")
    w.add("")
    w.add(f"namespace {NAMESPACE}::identity {{")
    w.add("")
    w.add("enum class OperationKind {")
    for kind in (
        records.PROPERTY_GET,
        records.PROPERTY_SET,
        records.METHOD,
        records.CONSTRUCTION_FUNCTION,
        records.POINTER_CONSTRUCTOR,
        records.CONVERTER,
        records.CREATOR,
    ):
        w.add(f"    {kind},")
    w.add("};")
    w.add("")
    w.add("// Which native constructor a construction function runs; Reference marks a simple")
    w.add("// table's constructor (object), beside its (object, owned).")
    w.add("enum class Construction { None, Value, Default, Copy, Reference };")
    w.add("")
    w.add("enum class ArgumentKind { String, Int32, Enum, Proxy, List };")
    w.add("")
    w.add("// One parameter record, built on the line given, before its argument is converted.")
    w.add("struct ParameterRecord {")
    w.add("    std::u16string_view argumentName;")
    w.add("    ManagedProxyToNativeOption option;")
    w.add("    ArgumentKind kind;")
    w.add("    std::int32_t line;")
    w.add("};")
    w.add("")
    w.add("// A line of 0 means the operation has no such statement.")
    w.add("struct Operation {")
    w.add("    std::u16string_view family;")
    w.add("    std::u16string_view proxyClass;")
    w.add("    std::u16string_view member;")
    w.add("    OperationKind kind;")
    w.add("    Construction construction;")
    w.add("    std::u16string_view file;")
    w.add("    std::u16string_view function;")
    w.add("    std::int32_t instanceCheckLine;")
    w.add("    std::span<const ParameterRecord> parameters;")
    w.add("    // The refusal of a pointer constructor (null object), a converter (null proxy) or")
    w.add("    // a creator (owned false).")
    w.add("    std::int32_t raiseLine;")
    w.add("    std::int32_t nativeFailureLine;")
    w.add("    // The native calls made on success, in order (for a list result, those of one element).")
    w.add("    std::span<const std::string_view> nativeCalls;")
    w.add("};")
    w.add("")
    w.add("namespace detail {")
    for index, op in enumerate(ops):
        if op.parameters:
            w.add(f"inline constexpr ParameterRecord kParameters{index}[] = {{")
            for p in op.parameters:
                w.add(
                    f"    {{{u16(p.name)}, ManagedProxyToNativeOption::{p.option},"
                    f" ArgumentKind::{_ARGUMENT_KINDS[p.kind]}, {p.line}}},"
                )
            w.add("};")
        if op.native_calls:
            calls = ", ".join(narrow(c) for c in op.native_calls)
            w.add(f"inline constexpr std::string_view kNativeCalls{index}[] = {{{calls}}};")
    w.add("} // namespace detail")
    w.add("")
    w.add(f"inline constexpr std::array<Operation, {len(ops)}> kOperations = {{{{")
    for index, op in enumerate(ops):
        parameters = f"detail::kParameters{index}" if op.parameters else "{}"
        calls = f"detail::kNativeCalls{index}" if op.native_calls else "{}"
        w.add(
            f"    {{{u16(op.family)}, {u16(op.proxy_class)}, {u16(op.member)},"
            f" OperationKind::{op.kind}, Construction::{_CONSTRUCTIONS[op.construction]},"
            f" {u16(op.file)}, {u16(op.function)}, {op.instance_check_line}, {parameters},"
            f" {op.raise_line}, {op.native_failure_line}, {calls}}},"
        )
    w.add("}};")
    w.add("")
    w.add("// The operation whose function identity is `function` (construction functions: of that")
    w.add("// construction); null when there is none.")
    w.add("constexpr const Operation* find(std::u16string_view function,")
    w.add("                                Construction construction = Construction::None)")
    w.add("{")
    w.add("    for (const Operation& operation : kOperations) {")
    w.add("        if (operation.function == function && operation.construction == construction) {")
    w.add("            return &operation;")
    w.add("        }")
    w.add("    }")
    w.add("    return nullptr;")
    w.add("}")
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}::identity")
    return w.text()

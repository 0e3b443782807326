"""Emits ProxyIdentityTable.h: every operation, construction function, converter and creator
with its identity strings, lines and native calls, as constexpr data for the tests."""

from __future__ import annotations

from . import converter_header, converter_unit, family_unit, includes, records
from .model import Description, Kind, Role
from .names import NAMESPACE, narrow, u16
from .writer import CodeWriter

# The kinds of argument a parameter record can name (a bool is never an argument).
_ARGUMENT_KINDS = {
    Kind.STRING: "String",
    Kind.INT32: "Int32",
    Kind.ENUM: "Enum",
    Kind.PROXY: "Proxy",
    Kind.LIST: "List",
}

_TABLE = """
#pragma once

#include $option_header$

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace $namespace$::identity {

enum class OperationKind {
    $operation_kinds$
};

// Which native constructor a construction function runs; Reference marks a simple
// table's constructor (object), beside its (object, owned).
enum class Construction { None, Value, Default, Copy, Reference };

enum class ArgumentKind { String, Int32, Enum, Proxy, List };

// One parameter record, built on the line given, before its argument is converted.
struct ParameterRecord {
    std::u16string_view argumentName;
    ManagedProxyToNativeOption option;
    ArgumentKind kind;
    std::int32_t line;
};

// A line of 0 means the operation has no such statement.
struct Operation {
    std::u16string_view family;
    std::u16string_view proxyClass;
    std::u16string_view member;
    OperationKind kind;
    Construction construction;
    std::u16string_view file;
    std::u16string_view function;
    std::int32_t instanceCheckLine;
    std::span<const ParameterRecord> parameters;
    // The refusal of a pointer constructor (null object), a converter (null proxy) or
    // a creator (owned false).
    std::int32_t raiseLine;
    std::int32_t nativeFailureLine;
    // The native calls made on success, in order (for a list result, those of one element).
    std::span<const std::string_view> nativeCalls;
};

namespace detail {
$details$
} // namespace detail

inline constexpr std::array<Operation, $count$> kOperations = {{
    $operations$
}};

// The operation whose function identity is `function` (construction functions: of that
// construction); null when there is none.
constexpr const Operation* find(std::u16string_view function,
                                Construction construction = Construction::None)
{
    for (const Operation& operation : kOperations) {
        if (operation.function == function && operation.construction == construction) {
            return &operation;
        }
    }
    return nullptr;
}

} // namespace $namespace$::identity
"""


def _details(ops: list[records.OperationRecord]) -> list[str]:
    lines = []
    for index, op in enumerate(ops):
        if op.parameters:
            lines.append(f"inline constexpr ParameterRecord kParameters{index}[] = {{")
            lines += [
                f"    {{{u16(p.name)}, ManagedProxyToNativeOption::{p.option},"
                f" ArgumentKind::{_ARGUMENT_KINDS[p.kind]}, {p.line}}},"
                for p in op.parameters
            ]
            lines.append("};")
        if op.native_calls:
            calls = ", ".join(narrow(c) for c in op.native_calls)
            lines.append(f"inline constexpr std::string_view kNativeCalls{index}[] = {{{calls}}};")
    return lines


def _operation(index: int, op: records.OperationRecord) -> str:
    parameters = f"detail::kParameters{index}" if op.parameters else "{}"
    calls = f"detail::kNativeCalls{index}" if op.native_calls else "{}"
    return (
        f"{{{u16(op.family)}, {u16(op.proxy_class)}, {u16(op.member)},"
        f" OperationKind::{op.kind.value}, Construction::{op.construction.value},"
        f" {u16(op.file)}, {u16(op.function)}, {op.instance_check_line}, {parameters},"
        f" {op.raise_line}, {op.native_failure_line}, {calls}}},"
    )


def emit(ops: list[records.OperationRecord]) -> str:
    w = CodeWriter(
        "Identity table of the generated proxies: what each operation reports and the native"
        " calls it makes."
    )
    w.emit(
        _TABLE,
        option_header=includes.OPTION,
        namespace=NAMESPACE,
        operation_kinds=[f"{kind.value}," for kind in records.OperationKind],
        details=_details(ops),
        count=str(len(ops)),
        operations=[_operation(i, op) for i, op in enumerate(ops)],
    )
    return w.text()


def operations(description: Description) -> list[records.OperationRecord]:
    """Every operation record, in the order tools/generate_proxies.py writes the table: for
    consumers beside the C++ tests that expect the same identities."""
    ops: list[records.OperationRecord] = []
    for family in description.families:
        classes = list(family.classes)
        ops += family_unit.emit(family, classes)[1]
        for cls in classes:
            if cls.role is Role.ITERATOR:
                continue
            if cls.has_converter:
                ops += converter_header.emit(family, cls)[1]
            if cls.registered:
                ops += converter_unit.emit(family, cls)[1]
    return ops

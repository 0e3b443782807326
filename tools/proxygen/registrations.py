"""Emits the load-time registrations: one initialiser that runs every class's registration
in the fixed order, and the header declaring the per-class registration functions."""

from __future__ import annotations

from proxy_model import ProxyClass

from . import includes
from .converter_unit import registration_function
from .names import NAMESPACE
from .writer import CodeWriter


def emit_header(classes: list[ProxyClass]) -> str:
    w = CodeWriter("The registration functions of the proxy classes, one per converter unit.")
    w.add("#pragma once")
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("")
    for cls in classes:
        w.add(f"void {registration_function(cls)}();")
    w.add("")
    w.add(f"}} // namespace {NAMESPACE}")
    return w.text()


def emit_unit(classes: list[ProxyClass]) -> str:
    w = CodeWriter("Runs every creator and type-pair registration once, when the library loads.")
    w.add(f"#include {includes.REGISTRATIONS}")
    w.add("")
    w.add(f"namespace {NAMESPACE} {{")
    w.add("namespace {")
    w.add("")
    w.add("// One initialiser in one unit: its statements run in the order written, whatever the")
    w.add("// link order of the converter units.")
    w.add("struct ProxyRegistrations {")
    w.add("    ProxyRegistrations()")
    w.add("    {")
    for cls in classes:
        w.add(f"        {registration_function(cls)}();")
    w.add("    }")
    w.add("};")
    w.add("")
    w.add("const ProxyRegistrations registrations;")
    w.add("")
    w.add("} // namespace")
    w.add(f"}} // namespace {NAMESPACE}")
    return w.text()

"""Emits the load-time registrations: one initialiser that runs every class's registration
in the fixed order, and the header declaring the per-class registration functions."""

from __future__ import annotations

from . import includes
from .converter_unit import registration_function
from .model import ProxyClass
from .names import NAMESPACE
from .writer import CodeWriter

_HEADER = """
#pragma once

namespace $namespace$ {

$declarations$

} // namespace $namespace$
"""

_UNIT = """
#include $header$

namespace $namespace$ {
namespace {

// One initialiser in one unit: its statements run in the order written, whatever the
// link order of the converter units.
struct ProxyRegistrations {
    ProxyRegistrations()
    {
        $calls$
    }
};

const ProxyRegistrations registrations;

} // namespace
} // namespace $namespace$
"""


def emit_header(classes: list[ProxyClass]) -> str:
    w = CodeWriter("The registration functions of the proxy classes, one per converter unit.")
    w.emit(
        _HEADER,
        namespace=NAMESPACE,
        declarations=[f"void {registration_function(c)}();" for c in classes],
    )
    return w.text()


def emit_unit(classes: list[ProxyClass]) -> str:
    w = CodeWriter("Runs every creator and type-pair registration once, when the library loads.")
    w.emit(
        _UNIT,
        header=includes.REGISTRATIONS,
        namespace=NAMESPACE,
        calls=[f"{registration_function(c)}();" for c in classes],
    )
    return w.text()

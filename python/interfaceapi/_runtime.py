"""The runtime's controls from Python: the program's application, collection and counters.

A Python object holds one host reference; when Python frees it, an undisposed native object
goes through finalisation to the application's hospice, which the module empties after each
run of the cycle collector, on collect() and at interpreter exit.
"""

from __future__ import annotations

import atexit
import gc

from ._native import _Application, _empty_hospice, _settle, _statistics

Application = _Application


def collect() -> int:
    """Runs Python's collector, waits for the host's finaliser and empties the hospice until
    nothing is left; returns how many native objects the hospice destroyed."""
    gc.collect()
    return _settle()


def statistics() -> dict[str, int]:
    """The host's counters (objects created, disposed, finalised, pending), the hospice's
    (held, capacity, emptied so far) and the native objects alive."""
    return _statistics()


def _after_collection(phase: str, info: dict[str, int]) -> None:
    if phase == "stop":
        _empty_hospice()


gc.callbacks.append(_after_collection)
atexit.register(collect)

__all__ = ["Application", "collect", "statistics"]

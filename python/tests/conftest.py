"""Every test ends with the runtime settled: what it dropped finalised and the hospice
empty, so that one test's leftovers never count in another's figures."""

from __future__ import annotations

from collections.abc import Iterator

import pytest

import interfaceapi


@pytest.fixture(autouse=True)
def settled() -> Iterator[None]:
    interfaceapi.collect()
    yield
    interfaceapi.collect()


def native_alive() -> int:
    interfaceapi.collect()
    return interfaceapi.statistics()["native_objects_alive"]

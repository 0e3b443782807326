"""Ownership under Python's collector: a Python object holds one host reference; dropping it
(del, or the cycle collector) finalises an undisposed native object into the hospice, which
the module empties at its defined moments; nothing is left at interpreter exit."""

from __future__ import annotations

import gc
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import interfaceapi
from conftest import native_alive


def test_del_finalises_through_the_hospice() -> None:
    start = interfaceapi.statistics()
    before = native_alive()
    key = interfaceapi.ExportFontKeyProxy("Arial")
    assert native_alive() == before + 1
    del key
    interfaceapi.collect()
    after = interfaceapi.statistics()
    assert after["hospice_emptied"] - start["hospice_emptied"] >= 1
    assert native_alive() == before
    assert after["objects_finalized"] - start["objects_finalized"] >= 1
    assert after["hospice_held"] == 0


def test_dispose_destroys_at_once_without_the_hospice() -> None:
    before = native_alive()
    key = interfaceapi.ExportFontKeyProxy("Arial")
    held = interfaceapi.statistics()["hospice_emptied"]
    key.dispose()
    assert interfaceapi.statistics()["native_objects_alive"] == before
    del key
    interfaceapi.collect()
    assert interfaceapi.statistics()["hospice_emptied"] == held  # nothing went through it


class Holder:
    def __init__(self) -> None:
        self.table = interfaceapi.ExportLayerTableProxy()
        self.me = self  # a cycle: only the cycle collector frees it


def test_cycle_collector_frees_and_its_run_empties_the_hospice() -> None:
    before = native_alive()
    holder = Holder()
    del holder
    assert interfaceapi.statistics()["native_objects_alive"] == before + 1
    gc.collect()  # frees the cycle: its table proxy goes to the finaliser
    assert native_alive() == before


def resident_bytes() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_listed_and_looked_up_proxies_own_their_handles() -> None:
    # A listing's keys and a lookup's info are built outside pybind11's cast: each must own
    # its handle (released once when the object goes, or the native key lives on) and stay
    # usable after its mapping is gone, its address cast back for the KeyError's text.
    before = native_alive()
    table = interfaceapi.ExportFontTableProxy()
    table[interfaceapi.ExportFontKeyProxy("a")] = interfaceapi.ExportFontInfoProxy("b")
    [key] = table.get_keys()
    info = table[key]
    del table[key]
    with pytest.raises(KeyError) as caught:
        table[key]
    assert str(caught.value) == repr(repr(key))
    assert key.original_font_name == "a" and info.destination_font_name == "b"
    del key, info, caught, table
    gc.collect()
    interfaceapi.collect()
    assert native_alive() == before


def test_a_million_dropped_proxies_keep_memory_flat() -> None:
    interfaceapi.collect()
    start = resident_bytes()
    for i in range(1_000_000):
        key = interfaceapi.ExportLineweightKeyProxy(i)
        del key
    interfaceapi.collect()
    if not os.environ.get("INTERFACEAPI_ADDRESS_SANITIZER"):
        assert resident_bytes() - start < 64 * 1024 * 1024
    assert interfaceapi.statistics()["objects_pending"] == 0


def test_every_native_object_is_destroyed_at_exit(tmp_path: Path) -> None:
    script = textwrap.dedent(
        """
        import interfaceapi
        kept = [interfaceapi.ExportFontKeyProxy(str(i)) for i in range(100)]
        table = interfaceapi.ExportLayerTableProxy()
        table[interfaceapi.ExportLayerKeyProxy("a", "b", 1)] = interfaceapi.ExportLayerInfoProxy()
        class Cycle:
            pass
        c = Cycle(); c.me = c; c.info = interfaceapi.ExportFontInfoProxy("x")
        app = interfaceapi.Application(8)  # the program's own, never closed
        """
    )
    result = subprocess.run(
        [sys.executable, "-c", script],
        env={**os.environ, "INTERFACEAPI_EXIT_REPORT": "1"},
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert result.returncode == 0, result.stderr
    assert "interfaceapi: native objects alive at exit: 0" in result.stderr


def test_a_walk_holds_its_table_and_survives_its_disposal() -> None:
    before = native_alive()
    table = interfaceapi.ExportFontTableProxy()
    for name in ("a", "b", "c"):
        table[interfaceapi.ExportFontKeyProxy(name)] = interfaceapi.ExportFontInfoProxy(name)
    walk = table.get_font_table_iterator()
    del table  # the iterator holds the table proxy for the walk
    gc.collect()
    assert [k.original_font_name for k, _ in walk] == ["a", "b", "c"]

    table = interfaceapi.ExportFontTableProxy()
    for name in ("a", "b"):
        table[interfaceapi.ExportFontKeyProxy(name)] = interfaceapi.ExportFontInfoProxy(name)
    walk = table.get_font_table_iterator()
    next(walk)
    table.dispose()  # the table's native object goes under the walk: refused, never read
    with pytest.raises(interfaceapi.ApplicationError, match="has been destroyed"):
        next(walk)
    del walk, table
    assert native_alive() == before

"""Threads: native calls run without the interpreter lock where it helps; threads with their
own tables, and threads sharing proxies and disposing them under each other's calls."""

from __future__ import annotations

import threading
from collections.abc import Callable

import interfaceapi
from conftest import native_alive

THREADS = 8


def run_all(work: Callable[[int], None]) -> None:
    errors: list[BaseException] = []

    def guarded(n: int) -> None:
        try:
            work(n)
        except BaseException as error:  # noqa: BLE001 (reported by the main thread)
            errors.append(error)

    threads = [threading.Thread(target=guarded, args=(n,)) for n in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []


def test_threads_with_their_own_tables() -> None:
    before = native_alive()

    def work(n: int) -> None:
        table = interfaceapi.ExportFontTableProxy()
        for i in range(500):
            table[interfaceapi.ExportFontKeyProxy(f"{n}-{i:04}")] = interfaceapi.ExportFontInfoProxy(str(i))
        for _ in range(20):
            keys = table.keys()
            assert len(keys) == 500 and keys[0].original_font_name == f"{n}-0000"
        assert [i.destination_font_name for i in table.values()][:2] == ["0", "1"]
        table.dispose()

    run_all(work)
    assert native_alive() == before


def test_shared_proxies_disposed_by_other_threads() -> None:
    before = native_alive()
    for _ in range(20):
        table = interfaceapi.ExportLinetypeTableProxy()
        for i in range(200):
            table[interfaceapi.ExportLinetypeKeyProxy(str(i))] = interfaceapi.ExportLinetypeInfoProxy("x")
        keys = table.keys()
        start = threading.Barrier(THREADS)

        def work(n: int) -> None:
            start.wait()
            for i, key in enumerate(keys):
                try:
                    if (i + n) % THREADS == 0:
                        key.dispose()
                    else:
                        key.original_linetype_name
                        table.contains_key(key)
                    if n == 0 and i == 100:
                        table.dispose()
                    else:
                        table.keys() if i % 50 == 0 else None
                except interfaceapi.InvalidObjectError:
                    pass  # disposed by another thread first: the promised refusal
        run_all(work)
        del keys, table
    assert native_alive() == before

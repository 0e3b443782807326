"""The life of a process around the proxies: the application replaced while other threads
collect, daemon threads inside native calls when the interpreter exits, objects whose
__init__ never ran, and fork (a child that goes on, a multiprocessing pool)."""

from __future__ import annotations

import inspect
import subprocess
import sys
import textwrap
from typing import Any

import pytest

import interfaceapi


def run_fresh(script: str, timeout: float = 60) -> subprocess.CompletedProcess[str]:
    """Runs the script in a fresh interpreter; a hang fails the test at the timeout."""
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(script)],
        capture_output=True,
        text=True,
        timeout=timeout,
    )


def test_the_application_is_replaced_while_other_threads_collect() -> None:
    result = run_fresh(
        """
        import gc, threading, time
        import interfaceapi

        stop = threading.Event()

        def drop_and_collect() -> None:
            while not stop.is_set():
                keys = [interfaceapi.ExportFontKeyProxy(str(i)) for i in range(50)]
                del keys
                gc.collect()  # its callback empties the hospice without the interpreter lock

        threads = [threading.Thread(target=drop_and_collect) for _ in range(3)]
        for t in threads:
            t.start()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            with interfaceapi.Application(64):
                keys = [interfaceapi.ExportFontKeyProxy(str(i)) for i in range(20)]
                del keys
            interfaceapi.Application(128).close()
        stop.set()
        for t in threads:
            t.join()
        assert interfaceapi.collect() >= 0
        assert interfaceapi.statistics()["objects_pending"] == 0
        print("done")
        """
    )
    assert result.returncode == 0 and "done" in result.stdout, result.stderr


EXIT_WITH_DAEMONS = """
    import threading, time
    import interfaceapi

    table = interfaceapi.ExportFontTableProxy()
    for i in range(3000):
        table[interfaceapi.ExportFontKeyProxy(f"{i:05}")] = interfaceapi.ExportFontInfoProxy("x")
    info = interfaceapi.ExportLayerInfoProxy()
    modifiers = [interfaceapi.LayerModifierProxy() for _ in range(200)]

    def list_keys() -> None:
        while True:
            table.keys()

    def set_modifiers() -> None:
        while True:
            info.set_layer_modifiers(modifiers)

    for work in (list_keys, set_modifiers) * 3:
        threading.Thread(target=work, daemon=True).start()
    time.sleep(0.1)
    print("exiting")
"""


def test_daemon_threads_inside_native_calls_at_exit_end_quietly() -> None:
    # The abort came in most runs, not all: every one of the runs must end well.
    for run in range(12):
        result = run_fresh(EXIT_WITH_DAEMONS)
        assert (result.returncode, result.stderr) == (0, ""), f"run {run}: {result.stderr}"
        assert "exiting" in result.stdout


def members_of(cls: type) -> tuple[list[str], list[str]]:
    """The native methods and properties a proxy class defines itself (pybind11's own, and
    what Python code builds on them, aside)."""
    methods, properties = [], []
    for name, member in vars(cls).items():
        if isinstance(member, property):
            if not inspect.isfunction(member.fget):
                properties.append(name)
        elif (callable(member) and not inspect.isfunction(member)
              and name not in ("__init__", "__new__", "__iter__", "__enter__")):
            methods.append(name)
    return methods, properties


NOT_INITIALISED = "not initialised"


def call_with_some_arguments(method: Any, obj: Any) -> None:
    """Calls the method with as many arguments as it takes (None each)."""
    for count in range(6):
        try:
            method(obj, *([None] * count))
        except TypeError as error:
            if NOT_INITIALISED not in str(error) and "argument" in str(error):
                continue  # not the arity it takes (the native's or a Python mixin's)
            raise
        return
    pytest.fail(f"{method!r} took no argument count")


@pytest.mark.parametrize("how", ["__new__ alone", "a failed __init__"])
def test_an_object_never_constructed_refuses_every_member(how: str) -> None:
    classes = [getattr(interfaceapi, name) for name in dir(interfaceapi)]
    classes = [c for c in classes if isinstance(c, type) and c.__name__.endswith("Proxy")
               and hasattr(c, "is_valid_object")]
    assert len(classes) >= 15
    for cls in classes:
        obj = cls.__new__(cls)
        if how == "a failed __init__":
            with pytest.raises(TypeError):
                obj.__init__(object(), object(), object(), object(), object())
        methods, properties = members_of(cls)
        for name in methods:
            with pytest.raises(TypeError, match=NOT_INITIALISED):
                call_with_some_arguments(getattr(cls, name), obj)
        for name in properties:
            with pytest.raises(TypeError, match=NOT_INITIALISED):
                getattr(obj, name)
            if vars(cls)[name].fset is not None:
                with pytest.raises(TypeError, match=NOT_INITIALISED):
                    setattr(obj, name, None)
        # As an argument too: never read.
        if cls is interfaceapi.ExportFontKeyProxy:
            table = interfaceapi.ExportFontTableProxy()
            with pytest.raises(TypeError, match=NOT_INITIALISED):
                table.contains_key(obj)


def test_a_forked_child_uses_proxies_collects_and_exits() -> None:
    result = run_fresh(
        """
        import os, sys, time
        import interfaceapi

        dropped = [interfaceapi.ExportFontKeyProxy(str(i)) for i in range(5000)]
        del dropped  # some still pending as the process forks
        for ending in ("exit", "_exit"):
            pid = os.fork()
            if pid == 0:
                more = [interfaceapi.ExportLayerKeyProxy(str(i), "", 0) for i in range(5000)]
                del more
                interfaceapi.collect()
                counts = interfaceapi.statistics()
                fault = counts["objects_pending"] != 0 or counts["native_objects_alive"] != 0
                if ending == "exit":
                    sys.exit(3 if fault else 0)  # the exit's own collection runs
                os._exit(3 if fault else 0)
            deadline = time.monotonic() + 20
            while (ended := os.waitpid(pid, os.WNOHANG))[0] == 0:
                assert time.monotonic() < deadline, f"the child ({ending}) never ended"
                time.sleep(0.01)
            assert os.waitstatus_to_exitcode(ended[1]) == 0, ending
        interfaceapi.collect()
        assert interfaceapi.statistics()["native_objects_alive"] == 0
        print("done")
        """
    )
    assert result.returncode == 0 and "done" in result.stdout, result.stderr


def test_a_fork_pool_whose_workers_drop_proxies_leaves_nothing_in_any_worker() -> None:
    result = run_fresh(
        """
        import multiprocessing
        import interfaceapi

        def work(n: int) -> tuple[int, int]:
            for _ in range(10):
                keys = [interfaceapi.ExportFontKeyProxy(f"{n}-{i}") for i in range(10_000)]
                del keys
            interfaceapi.collect()
            counts = interfaceapi.statistics()
            return counts["objects_pending"], counts["native_objects_alive"]

        if __name__ == "__main__":
            warm = [interfaceapi.ExportFontKeyProxy(str(i)) for i in range(1000)]
            del warm  # the finaliser thread runs as the workers are forked
            with multiprocessing.get_context("fork").Pool(3) as pool:
                print(pool.map(work, range(6)))
        """,
        timeout=120,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == str([(0, 0)] * 6)

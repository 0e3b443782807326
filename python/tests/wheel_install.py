"""The package as a new Python user gets it: `pip install .` into a fresh virtual environment,
offline and without build isolation, then a script run there; and `pip wheel .` holds the
extension, its libraries, the stubs, py.typed and the example.

    python3 python/tests/wheel_install.py [SCRATCH]

Builds in SCRATCH/build (a temporary folder when not given), never in the source tree.
"""

from __future__ import annotations

import os
import subprocess
import sys
import tempfile
import textwrap
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# Run in the virtual environment from an unrelated folder: only the installed package counts.
SCRIPT = textwrap.dedent(
    """
    import importlib.metadata, json, sys
    import interfaceapi
    from interfaceapi import mapping

    assert interfaceapi.__version__ == importlib.metadata.version("interfaceapi"), (
        interfaceapi.__version__)
    metadata = importlib.metadata.metadata("interfaceapi")
    assert metadata["License"] == "Apache-2.0", metadata["License"]
    tables = mapping.load(mapping.EXAMPLE)
    assert len(tables.font) > 0
    # The native libraries are the wheel's own, beside the extension, found through $ORIGIN.
    package = interfaceapi.__file__.rsplit("/", 1)[0]
    maps = open("/proc/self/maps").read()
    assert f"{package}/libinterfaceapi.so" in maps, "libinterfaceapi not loaded from the package"
    print(json.dumps({"version": interfaceapi.__version__, "fonts": len(tables.font)}))
    """
)


def run(*command: str | Path, **kwargs: object) -> subprocess.CompletedProcess[str]:
    print("+", " ".join(str(c) for c in command), flush=True)
    return subprocess.run([str(c) for c in command], check=True, text=True, **kwargs)


def main(scratch: Path) -> int:
    env = dict(os.environ, INTERFACEAPI_WHEEL_BUILD_DIR=str(scratch / "build"), PIP_NO_INDEX="1")
    env.pop("PYTHONPATH", None)
    venv = scratch / "venv"
    run(sys.executable, "-m", "venv", venv)
    python = venv / "bin" / "python"
    run(python, "-m", "pip", "install", "--no-build-isolation", "--no-index", ROOT, env=env)
    out = run(python, "-c", SCRIPT, cwd=scratch, env=env, capture_output=True).stdout
    print(out, end="")

    wheels = scratch / "wheels"
    run(python, "-m", "pip", "wheel", "--no-build-isolation", "--no-index", "-w", wheels, ROOT,
        env=env)
    (wheel,) = wheels.glob("interfaceapi-*.whl")
    names = set(zipfile.ZipFile(wheel).namelist())
    for expected in (
        "interfaceapi/py.typed",
        "interfaceapi/_native.pyi",
        "interfaceapi/data/office-building.exportmap",
        "interfaceapi/libinterfaceapi.so.0.1",
    ):
        assert expected in names, f"{wheel.name} lacks {expected}"
    assert any(n.startswith("interfaceapi/_native.") and n.endswith(".so") for n in names)
    assert not any(n.startswith("interfaceapi/cmake/") for n in names), names
    print(f"wheel_install: {wheel.name} holds {len(names)} files; installed and imported")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1:
        sys.exit(main(Path(sys.argv[1])))
    with tempfile.TemporaryDirectory(prefix="interfaceapi-wheel-") as folder:
        sys.exit(main(Path(folder)))

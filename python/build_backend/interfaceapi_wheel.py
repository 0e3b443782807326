"""A PEP 517 build backend that builds the Python package with CMake and packs it as a wheel.

pip runs it from pyproject.toml (`pip install .`, `pip wheel .`); it needs nothing beyond the
standard library, CMake and the toolchain the project builds with, so it works offline and
with --no-build-isolation. The build goes into build/wheel (INTERFACEAPI_WHEEL_BUILD_DIR
chooses another folder): a release build installed into a staging prefix laid out so that
the shared libraries sit beside the extension module, which finds them through $ORIGIN.
"""

from __future__ import annotations

import base64
import csv
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tomllib
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PACKAGE = "interfaceapi"
# Inside the staging prefix: the package's folder is also the libraries' folder.
SITE = "site"
# What the install puts under the libraries' folder that a wheel has no use for.
_NOT_PACKAGED = ("cmake", "pkgconfig")


def _project() -> dict[str, object]:
    with open(ROOT / "pyproject.toml", "rb") as stream:
        project: dict[str, object] = tomllib.load(stream)["project"]
    return project


def _version() -> str:
    """The CMake project's version: the one version of the libraries and the package."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*InterfaceAPI\s+VERSION\s+([0-9.]+)", text)
    if match is None:
        raise RuntimeError("CMakeLists.txt names no project version")
    return match.group(1)


def _metadata() -> str:
    project = _project()
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {_version()}",
        f"Summary: {project['description']}",
        f"License: {project['license']['text']}",  # type: ignore[index]
        f"Requires-Python: {project['requires-python']}",
        "License-File: LICENSE",
    ]
    return "\n".join(lines) + "\n"


def _tag() -> str:
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    abi = interpreter + sys.abiflags
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{interpreter}-{abi}-{platform}"


def _dist_info() -> str:
    return f"{_project()['name']}-{_version()}.dist-info"


def _build_and_stage(scratch: Path) -> Path:
    """Builds the package in release mode and installs it into scratch/stage; returns the
    package's folder there."""
    build = Path(os.environ.get("INTERFACEAPI_WHEEL_BUILD_DIR", ROOT / "build" / "wheel"))
    stage = scratch / "stage"
    configure = [
        "cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
        "-DCMAKE_BUILD_TYPE=Release",
        "-DINTERFACEAPI_BUILD_TESTS=OFF", "-DINTERFACEAPI_BUILD_BENCHMARKS=OFF",
        "-DINTERFACEAPI_INSTALL=ON", "-DINTERFACEAPI_PYTHON=ON",
        f"-DPython_EXECUTABLE={sys.executable}",
        f"-DINTERFACEAPI_PYTHON_INSTALL_DIR={SITE}",
        f"-DCMAKE_INSTALL_LIBDIR={SITE}/{PACKAGE}",
    ]  # fmt: skip
    for command in (
        configure,
        ["cmake", "--build", str(build)],
        ["cmake", "--install", str(build), "--prefix", str(stage)],
    ):
        subprocess.run(command, check=True, stdout=sys.stderr)
    return stage / SITE / PACKAGE


def _package_files(package: Path) -> list[tuple[str, Path]]:
    """(name in the wheel, file) for the package: its modules, stubs and data, and each
    shared library once, under the name the extension asks the loader for (its soname)."""
    files = []
    sonames = {
        os.readlink(link) for link in package.glob("lib*.so") if link.is_symlink()
    }
    for path in sorted(package.rglob("*")):
        relative = path.relative_to(package)
        if path.is_dir() or relative.parts[0] in _NOT_PACKAGED:
            continue
        if path.name.startswith("lib") and ".so" in path.name and path.name not in sonames:
            continue
        files.append((f"{PACKAGE}/{relative.as_posix()}", path.resolve()))
    return files


def _record_line(name: str, data: bytes) -> list[str]:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def build_wheel(
    wheel_directory: str,
    config_settings: dict[str, object] | None = None,
    metadata_directory: str | None = None,
) -> str:
    scratch = Path(wheel_directory) / ".interfaceapi-stage"
    shutil.rmtree(scratch, ignore_errors=True)
    try:
        package = _build_and_stage(scratch)
        dist_info = _dist_info()
        wheel_name = f"{_project()['name']}-{_version()}-{_tag()}.whl"
        generated = {
            f"{dist_info}/METADATA": _metadata().encode(),
            f"{dist_info}/WHEEL": (
                "Wheel-Version: 1.0\nGenerator: interfaceapi_wheel\n"
                f"Root-Is-Purelib: false\nTag: {_tag()}\n"
            ).encode(),
            f"{dist_info}/LICENSE": (ROOT / "LICENSE").read_bytes(),
        }
        records = []
        with zipfile.ZipFile(Path(wheel_directory) / wheel_name, "w", zipfile.ZIP_DEFLATED) as wheel:
            for name, path in _package_files(package):
                data = path.read_bytes()
                info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
                info.external_attr = (path.stat().st_mode & 0o777 | 0o100000) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                wheel.writestr(info, data)
                records.append(_record_line(name, data))
            for name, data in generated.items():
                wheel.writestr(name, data)
                records.append(_record_line(name, data))
            record = io.StringIO()
            writer = csv.writer(record, lineterminator="\n")
            writer.writerows(records)
            writer.writerow([f"{dist_info}/RECORD", "", ""])
            wheel.writestr(f"{dist_info}/RECORD", record.getvalue())
        return wheel_name
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def build_sdist(sdist_directory: str, config_settings: dict[str, object] | None = None) -> str:
    """The source tree as it is, without build output and version control."""
    base = f"{_project()['name']}-{_version()}"
    skipped = {".git", "build", "__pycache__"}

    def keep(info: tarfile.TarInfo) -> tarfile.TarInfo | None:
        parts = Path(info.name).parts[1:]
        return None if any(part in skipped or part.startswith("build-") for part in parts) else info

    with tarfile.open(Path(sdist_directory) / f"{base}.tar.gz", "w:gz") as sdist:
        sdist.add(ROOT, arcname=base, filter=keep)
        metadata = _metadata().encode()
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        info.size = len(metadata)
        sdist.addfile(info, io.BytesIO(metadata))
    return f"{base}.tar.gz"


def get_requires_for_build_wheel(config_settings: dict[str, object] | None = None) -> list[str]:
    return []


def get_requires_for_build_sdist(config_settings: dict[str, object] | None = None) -> list[str]:
    return []

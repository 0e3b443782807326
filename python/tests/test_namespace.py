"""The package's namespace holds its own names only, listed by a literal __all__, and its
version is the CMake project's."""

from __future__ import annotations

import ast
import re
from pathlib import Path

import interfaceapi
from description import REPOSITORY


def test_public_names_are_exactly_all_and_the_mapping_module() -> None:
    public = {name for name in dir(interfaceapi) if not name.startswith("_")}
    assert public - {"mapping"} == set(interfaceapi.__all__)
    assert len(interfaceapi.__all__) == len(set(interfaceapi.__all__))


def test_all_is_a_literal_list_that_type_checkers_read() -> None:
    source = Path(interfaceapi.__file__).read_text(encoding="utf-8")
    (assignment,) = [
        node
        for node in ast.parse(source).body
        if isinstance(node, ast.Assign) and getattr(node.targets[0], "id", "") == "__all__"
    ]
    assert ast.literal_eval(assignment.value) == interfaceapi.__all__


def test_version_is_the_cmake_projects() -> None:
    cmake = (REPOSITORY / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*InterfaceAPI\s+VERSION\s+([0-9.]+)", cmake)
    assert match is not None and interfaceapi.__version__ == match.group(1)

#!/usr/bin/env bash
# Installs from Debian's packages what one command needs, when the machine lacks any of it,
# and does nothing when all is there:
#
#   tools/ensure-toolchain.sh main    the main job: compiler, CMake, Ninja and the exportmap
#                                     tool's libraries (CLI11, fmt, nlohmann-json,
#                                     utf8proc) and help2man (its manual page)
#   tools/ensure-toolchain.sh tests   the test suite: the above, Python 3 with jsonschema (the
#                                     tool's JSON against its schema), GoogleTest, Google
#                                     Benchmark and pkg-config (the install test's pkg-config
#                                     consumer), and for the Python package python3-dev,
#                                     pybind11, pytest, mypy and CPython's test suite
#   tools/ensure-toolchain.sh ci      every CI stage: the above, valgrind (instruction counts),
#                                     Clang 14 and its runtime libraries (the Clang suite, the
#                                     fuzzer), clang-format 14 (the format check), Doxygen
#                                     (the API reference), python3-venv (the wheel test),
#                                     Sphinx (the Python API reference) and libabigail's tools
#                                     (the C interface's ABI check)
#
# The libraries themselves need only the compiler and CMake. Without an argument: tests.
set -euo pipefail

need=${1:-tests}
missing=()
need_command() { command -v "$1" >/dev/null || missing+=("$2"); }
need_file() { [ -e "$1" ] || missing+=("$2"); }

main_job() {
    need_command cmake cmake
    need_command ninja ninja-build
    need_command g++ g++
    need_file /usr/include/CLI/CLI.hpp libcli11-dev
    need_file /usr/include/fmt/format.h libfmt-dev
    # The JSON the tool writes.
    need_file /usr/include/nlohmann/json.hpp nlohmann-json3-dev
    # Unicode normalisation, for the tool's warnings about keys that look alike.
    need_file /usr/include/utf8proc.h libutf8proc-dev
    # The tool's manual page, written from its --help.
    need_command help2man help2man
}

tests() {
    main_job
    need_command python3 python3
    python3 -c 'import jsonschema' 2>/dev/null || missing+=(python3-jsonschema)
    need_file /usr/include/gtest/gtest.h libgtest-dev
    # GoogleTest's CMake package names the gmock libraries too.
    need_file /usr/include/gmock/gmock.h libgmock-dev
    need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
    need_command pkg-config pkgconf
    # The Python package: built for, and tested by, the system's interpreter /usr/bin/python3
    # (whatever python3 comes first on PATH), with pybind11, pytest and mypy.
    need_file /usr/bin/python3 python3
    compgen -G "/usr/include/python3*/Python.h" >/dev/null || missing+=(python3-dev)
    need_file /usr/include/pybind11/pybind11.h pybind11-dev
    /usr/bin/python3 -c 'import pytest' 2>/dev/null || missing+=(python3-pytest)
    /usr/bin/python3 -c 'import mypy' 2>/dev/null || missing+=(python3-mypy)
    # CPython's own mapping protocol suite, run over the tables.
    /usr/bin/python3 -c 'import test.mapping_tests' 2>/dev/null || missing+=(libpython3.11-testsuite)
}

ci() {
    tests
    # Instruction counts of the envelopes (bench/instructions.py): valgrind's callgrind.
    need_command valgrind valgrind
    # The Clang suite and the fuzz targets: Clang 14 and its runtime libraries (libFuzzer,
    # the sanitizers).
    need_command clang++-14 clang-14
    compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null \
        || missing+=(libclang-rt-14-dev)
    # The format check (tools/check-format.sh) and the API reference (the `docs` target).
    need_command clang-format-14 clang-format-14
    need_command doxygen doxygen
    # The wheel test: a fresh virtual environment with pip (python/tests/wheel_install.py).
    /usr/bin/python3 -c 'import ensurepip' 2>/dev/null || missing+=(python3-venv)
    # The Python API reference (the `python_docs` target).
    /usr/bin/python3 -c 'import sphinx' 2>/dev/null || missing+=(python3-sphinx)
    # The C interface held against its ABI baseline (tools/check-abi.sh): libabigail.
    need_command abidiff abigail-tools
}

case "$need" in
    main) main_job ;;
    tests) tests ;;
    ci) ci ;;
    *)
        echo "usage: tools/ensure-toolchain.sh [main|tests|ci]" >&2
        exit 2
        ;;
esac

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "ensure-toolchain: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "ensure-toolchain: not root and no sudo: install these packages first: ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

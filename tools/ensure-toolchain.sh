#!/usr/bin/env bash
# Installs what building and testing need from Debian's packages when the machine lacks any
# of it, and does nothing when all is there. The libraries need only the compiler and CMake;
# GoogleTest and Google Benchmark are for the suites, CLI11, fmt and nlohmann-json for the
# exportmap tool alone.
set -euo pipefail

missing=()
need_command() { command -v "$1" >/dev/null || missing+=("$2"); }
need_file() { [ -e "$1" ] || missing+=("$2"); }

need_command cmake cmake
need_command ninja ninja-build
need_command g++ g++
need_command python3 python3
need_file /usr/include/gtest/gtest.h libgtest-dev
need_file /usr/include/gmock/gmock.h libgmock-dev
need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
need_file /usr/include/CLI/CLI.hpp libcli11-dev
need_file /usr/include/fmt/format.h libfmt-dev
need_file /usr/include/nlohmann/json.hpp nlohmann-json3-dev
# Instruction counts of the envelopes (bench/instructions.py): valgrind's callgrind.
need_command valgrind valgrind
# The fuzz targets: Clang 14 and its runtime libraries (libFuzzer, the sanitizers).
need_command clang++-14 clang-14
compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null \
    || missing+=(libclang-rt-14-dev)
# CI's format check (tools/check-format.sh) and its API reference (the `docs` target).
need_command clang-format-14 clang-format-14
need_command doxygen doxygen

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

#!/usr/bin/env bash
# Runs the model fuzzer for a bounded time over the committed seed corpus; fails on a crash,
# a sanitizer report or a disagreement with the model. Usage: fuzz/run.sh [seconds] [build dir]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-60}
build=${2:-build/fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# New inputs go to the scratch folder; the committed seeds are only read.
"$build/bin/proxy_model_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work" fuzz/corpus/proxy_model \
    || { status=$?; ls "$work"/crash-* "$work"/timeout-* "$work"/oom-* 2>/dev/null; exit "$status"; }

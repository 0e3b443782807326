#!/usr/bin/env bash
# Holds libinterfaceapi_c against its committed ABI baseline (capi/abi/libinterfaceapi_c.abi)
# with libabigail, so that an incompatible change of the C interface fails until the baseline
# is renewed on purpose:
#
#   tools/check-abi.sh [BUILD_DIR]            compare the built library with the baseline
#   tools/check-abi.sh --renew [BUILD_DIR]    write the baseline from the built library
#
# BUILD_DIR is a build with debug information (default build/dev, the test command's). Only
# the types the public headers declare count; added functions are compatible.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

renew=false
if [ "${1:-}" = "--renew" ]; then
    renew=true
    shift
fi
build=${1:-build/dev}
library="$build/lib/libinterfaceapi_c.so"
baseline=capi/abi/libinterfaceapi_c.abi
headers=capi/include/interfaceapi/c

if [ ! -e "$library" ]; then
    echo "check-abi: no $library; build the interfaceapi_c target first" >&2
    exit 1
fi

if $renew; then
    # Without the machine's paths, so the baseline is the same from any checkout.
    abidw --headers-dir "$headers" --drop-private-types --no-corpus-path --no-show-locs \
        --no-comp-dir-path "$library" | sed "s|$(pwd)/||g" >"$baseline"
    echo "check-abi: wrote $baseline; commit it with the change that needed it"
    exit 0
fi

status=0
# Added functions are compatible and not counted; any other change (a removed function, a type
# or a signature changed) makes abidiff's status nonzero.
abidiff --headers-dir2 "$headers" --drop-private-types --no-added-syms "$baseline" "$library" \
    || status=$?
if ((status != 0)); then
    echo "check-abi: libinterfaceapi_c is not compatible with $baseline (abidiff status $status)." >&2
    echo "check-abi: keep the interface, or renew the baseline on purpose: tools/check-abi.sh --renew" >&2
    exit 1
fi
echo "check-abi: libinterfaceapi_c is compatible with $baseline"

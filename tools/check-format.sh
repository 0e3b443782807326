#!/usr/bin/env bash
# Fails, naming each file and the command that fixes it, when a hand-written C++ source of the
# repository differs from what clang-format makes of it under .clang-format. The generated
# units (gensrc/, inc/) are the generator's: their line numbers are part of the identities the
# proxies report, so they are left as written.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# One version, so that every machine formats alike: Debian 12's, as CI installs it.
clang_format=${CLANG_FORMAT:-clang-format-14}
mapfile -t sources < <(git ls-files -- '*.h' '*.cpp' \
    ':!:source/foundation/interfaceapi/gensrc/' ':!:source/foundation/interfaceapi/inc/' \
    ':!:capi/gensrc/' ':!:capi/include/interfaceapi/c/Export*.h' ':!:capi/include/interfaceapi/c/InterfaceAPI.h' \
    ':!:capi/include/interfaceapi/c/Mapping.h')

unformatted=()
for source in "${sources[@]}"; do
    if ! "$clang_format" --dry-run --Werror "$source" 2>/dev/null; then
        unformatted+=("$source")
    fi
done

if ((${#unformatted[@]} > 0)); then
    echo "These files do not follow .clang-format ($("$clang_format" --version)):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "Fix them with: $clang_format -i ${unformatted[*]}" >&2
    exit 1
fi
echo "${#sources[@]} hand-written sources follow .clang-format"

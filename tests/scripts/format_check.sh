#!/usr/bin/env bash
# Every C++ source and header of the project follows the root .clang-format, so that a diff shows
# only what changed. Lists the files that do not, with what clang-format would change.
set -euo pipefail
root=${1:?usage: format_check.sh SOURCE_DIR}
cd "$root"
if ! command -v clang-format > /dev/null; then
    echo "clang-format is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi
mapfile -d '' files < <(find src sim tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "no sources found under $root" >&2; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files follow .clang-format"

#!/usr/bin/env bash
# scripts/fuzz against a build folder of stand-in targets that only note how they were started:
# a target missing from the build fails the run before anything is fuzzed, and every target is
# started with a fresh corpus folder first and its seeds after it.
#   fuzz_run_check.sh SOURCE_FOLDER
set -euo pipefail
source=${1:?usage: fuzz_run_check.sh SOURCE_FOLDER}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
mkdir "$build/fuzz"

targets=()
for src in "$source"/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz sources in $source/fuzz" >&2; exit 1; }
for name in "${targets[@]}"; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$0.args"\n' > "$build/fuzz/$name"
    chmod +x "$build/fuzz/$name"
done

# One target not built: the run fails, names it, and fuzzes nothing.
absent=${targets[${#targets[@]} - 1]}
mv "$build/fuzz/$absent" "$build/absent"
if "$source/scripts/fuzz" "$build" > "$build/out" 2>&1; then
    echo "FAIL: the run passed without $absent" >&2
    exit 1
fi
grep -q "The fuzz target $absent was not built" "$build/out" ||
    { echo "FAIL: the missing target is not named:" >&2; cat "$build/out" >&2; exit 1; }
if ls "$build"/fuzz/*.args > /dev/null 2>&1; then
    echo "FAIL: targets ran although one was missing" >&2
    exit 1
fi

# All built: each runs once, its corpus a fresh empty folder, then its own seeds, which hold
# at least one input.
mv "$build/absent" "$build/fuzz/$absent"
"$source/scripts/fuzz" "$build" > "$build/out" 2>&1 ||
    { echo "FAIL: the run failed with every target built:" >&2; cat "$build/out" >&2; exit 1; }
for name in "${targets[@]}"; do
    args="$build/fuzz/$name.args"
    [ -f "$args" ] || { echo "FAIL: $name did not run" >&2; exit 1; }
    corpus=$(grep -v '^-' "$args" | sed -n 1p)
    seeds=$(grep -v '^-' "$args" | sed -n 2p)
    case "$corpus" in
    "" | "$source"/* | fuzz/*) echo "FAIL: $name writes into its seeds ($corpus)" >&2; exit 1 ;;
    esac
    [ "$seeds" = "fuzz/seeds/$name" ] || { echo "FAIL: $name was not given its seeds: $(cat "$args")" >&2; exit 1; }
    [ -n "$(ls -A "$source/fuzz/seeds/$name")" ] || { echo "FAIL: $name has no seed inputs" >&2; exit 1; }
done
echo "scripts/fuzz: every target expected, each started from its seeds"

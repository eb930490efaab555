#!/usr/bin/env bash
# zr4_install_missing (scripts/deps.sh) for a user who is not root, on stand-in commands: without
# sudo it installs nothing, names the missing packages with the command that installs them as
# root, and fails; a failing install says the same; with nothing missing it says nothing.
#   deps_check.sh SOURCE_FOLDER
set -euo pipefail
source=${1:?usage: deps_check.sh SOURCE_FOLDER}
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$(command -v grep)" "$bin/grep"
printf '#!/bin/sh\necho 1000\n' > "$bin/id"
# Every package is missing but "present".
printf '#!/bin/sh\n[ "$3" = present ] && printf "install ok installed"\nexit 0\n' > "$bin/dpkg-query"
chmod +x "$bin/id" "$bin/dpkg-query"

run() { # PACKAGES...: the function's status, its output in $bin/out and $bin/err
    set +e
    PATH="$bin" "$BASH" -c '. "$0/scripts/deps.sh"; zr4_install_missing "$@"' "$source" "$@" \
        > "$bin/out" 2> "$bin/err"
    status=$?
    set -e
}
fail() {
    echo "FAIL: $1" >&2
    echo "--- output:" >&2; cat "$bin/out" >&2
    echo "--- errors:" >&2; cat "$bin/err" >&2
    exit 1
}

run pkg-a present pkg-b
[ "$status" -eq 1 ] || fail "without sudo the status is $status, not 1"
grep -q "command not found" "$bin/err" && fail "a command was not found"
grep -qF "These Debian packages are missing: pkg-a pkg-b" "$bin/err" || fail "the missing packages are not named"
grep -qF "su -c 'apt-get update && apt-get install -y --no-install-recommends pkg-a pkg-b'" "$bin/err" ||
    fail "the command to run as root is not given"

printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' > "$bin/sudo"
chmod +x "$bin/sudo"
run pkg-a
[ "$status" -eq 1 ] || fail "a failed install gives status $status, not 1"
grep -qF "apt-get update && apt-get install -y --no-install-recommends pkg-a" "$bin/err" ||
    fail "a failed install does not give the command to run as root"

run present
[ "$status" -eq 0 ] || fail "nothing missing gives status $status"
[ ! -s "$bin/out" ] && [ ! -s "$bin/err" ] || fail "nothing missing still printed something"
echo "deps check passed"

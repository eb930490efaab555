#!/usr/bin/env bash
# Runs test programs on a desktop: a virtual X server (Xvfb) with a window manager (openbox), on
# which the tests type through the server. Fails when either is missing or does not come up.
# Usage: desktop_run.sh PROGRAM FILTER [PROGRAM FILTER ...]
set -uo pipefail

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: scripts/deps.sh installs it (packages xvfb, openbox)" >&2
        exit 1
    fi
done

dir=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# The server writes its display number once it takes clients; the window manager runs its
# start-up command once it manages the screen.
mkfifo "$dir/display" "$dir/wm"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
if ! read -r -t 60 number <"$dir/display" || [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"
openbox --startup "sh -c 'echo up >$dir/wm'" 2>"$dir/wm.log" &
wm=$!
if ! read -r -t 60 _ <"$dir/wm"; then
    echo "the window manager did not start:" >&2
    cat "$dir/wm.log" >&2
    exit 1
fi

export QT_QPA_PLATFORM=xcb ZR4_DESKTOP_TESTS=1
status=0
while [ $# -ge 2 ]; do
    "$1" --gtest_filter="$2" || status=1
    shift 2
done
exit $status

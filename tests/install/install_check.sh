#!/usr/bin/env bash
# Installs a build folder into a temporary prefix and starts the installed program from there,
# with nothing of the build folder or the source tree on its paths.
#   install_check.sh CMAKE BUILD_FOLDER
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

for f in bin/zr4configure share/zr4configure/ZR4configure.ini share/applications/zr4configure.desktop \
    share/icons/hicolor/scalable/apps/zr4configure.svg; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
lib=$(find "$prefix" -name 'liblunetra.so.*' -type f | head -n 1)
[ -n "$lib" ] || fail "liblunetra is not installed"
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
[ -e "$(dirname "$lib")/$soname" ] || fail "liblunetra's soname $soname is not installed beside it"

# The installed program loads the installed library, found through its own RPATH.
resolved=$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/zr4configure" | awk '/liblunetra/ {print $3}')
case "$resolved" in
"$prefix"/*) ;;
*) fail "the installed program loads liblunetra from '${resolved:-nowhere}', not from $prefix" ;;
esac

grep -q '^Exec=zr4configure' "$prefix/share/applications/zr4configure.desktop" || fail "desktop entry without Exec"
grep -q '^Icon=zr4configure$' "$prefix/share/applications/zr4configure.desktop" || fail "desktop entry without Icon"

# Started from elsewhere, with settings of its own: it shows its icon and finds its defaults.
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
mkdir -m 700 "$home/runtime"
out=$(cd / && env -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/zr4configure" --startup-check) || fail "the installed program did not start: $out"
echo "$out"
grep -qx 'icon: program' <<< "$out" || fail "the installed program has no icon of its own"
grep -qx "defaults: $prefix/share/zr4configure/ZR4configure.ini" <<< "$out" ||
    fail "the installed program does not find its defaults in $prefix/share/zr4configure"
echo "install check: the program installed into a temporary prefix starts from there"

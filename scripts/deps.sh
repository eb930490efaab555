# Installs the Debian packages named in $@ that are not installed yet (sourced by the scripts).
# As root or with sudo it installs them; a user who has neither is told which packages are missing
# and the command that installs them as root, and the function fails (status 1).
zr4_install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local install="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "This user cannot install them (not root, and sudo is not installed). As root, run:" >&2
        echo "    su -c '$install'" >&2
        echo "then run this command again." >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if ! $sudo apt-get update -qq ||
        ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        echo "Installing failed. As root, run:" >&2
        echo "    $install" >&2
        echo "then run this command again." >&2
        return 1
    fi
}

ZR4_BUILD_PACKAGES=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config
    qt6-base-dev qt6-base-private-dev qt6-serialport-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libgtest-dev
    libgmock-dev locales-all xvfb xauth libxcb1-dev libxtst-dev openbox)

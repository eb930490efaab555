# Installs the Debian packages named in $@ that are not installed yet (sourced by the scripts).
zr4_install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

ZR4_BUILD_PACKAGES=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config
    qt6-base-dev qt6-base-private-dev qt6-serialport-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libgtest-dev
    libgmock-dev locales-all xvfb xauth)

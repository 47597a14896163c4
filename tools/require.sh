# Sourced by the tools: installs missing Debian packages when run as root,
# otherwise names them and stops.

# require COMMAND PACKAGE [COMMAND PACKAGE ...]: each command must be on PATH
# (or, for a path, exist), else its package is installed.
require() {
    local missing=()
    while [ "$#" -ge 2 ]; do
        if ! command -v "$1" >/dev/null 2>&1 && [ ! -e "$1" ]; then
            missing+=("$2")
        fi
        shift 2
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages; install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    echo "installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

require_native_build() {
    require cmake cmake g++ g++ make make /usr/lib/x86_64-linux-gnu/libc.a libc6-dev
}

# Shared steps of scripts/run, scripts/test and scripts/bench: install what is
# missing from Debian's packages, then configure and build out of tree.
# shellcheck shell=bash

GRAFELTO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Everything the normal build needs.
BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libjpeg62-turbo-dev libpng-dev qt6-image-formats-plugins
    libgtest-dev libbenchmark-dev
    fonts-dejavu-core
)

# What the fuzz stage needs: clang with libFuzzer and the sanitizer runtimes.
FUZZ_PACKAGES=(
    clang libclang-rt-14-dev
)

say() { printf 'grafelto: %s\n' "$*" >&2; }

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
    if [ "$(id -u)" = 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        say "need root rights to install packages, and sudo is not available: $*"
        return 1
    fi
}

# ensure_packages PKG...: installs the packages that are not installed yet.
# The package lists are refreshed only when something is missing.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    say "installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Parallel jobs for building and testing; GRAFELTO_JOBS overrides.
jobs() {
    if [ -n "${GRAFELTO_JOBS:-}" ]; then
        echo "$GRAFELTO_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}

# build_tree DIR [CMAKE ARGS...]: configures DIR once (again only when the
# arguments change) and builds it in parallel.
build_tree() {
    local dir=$1
    shift
    local args=(-G Ninja "$@")
    local stamp="$dir/.grafelto-configure-args"
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
        cmake -S "$GRAFELTO_ROOT" -B "$dir" "${args[@]}" >/dev/null || return 1
        printf '%s' "${args[*]}" >"$stamp"
    fi
    cmake --build "$dir" --parallel "$(jobs)"
}

# The normal build every script shares, in build/.
build_main() {
    build_tree "$GRAFELTO_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

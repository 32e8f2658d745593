# Shared steps of scripts/run, scripts/test and scripts/bench: install what is
# missing from Debian's packages, then configure and build out of tree.
# shellcheck shell=bash

GRAFELTO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Everything the normal build needs.
BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libjpeg62-turbo-dev libpng-dev libxxhash-dev qt6-image-formats-plugins
    libpoppler-qt6-dev qt6-svg-dev libtesseract-dev tesseract-ocr-eng
    libgtest-dev libbenchmark-dev libx11-dev libxdamage-dev libxtst-dev
    fonts-dejavu-core
)

# What the fuzz stage needs: Debian's default clang and llvm (for
# llvm-symbolizer). libFuzzer and the sanitizer runtimes come in the
# libclang-rt package of that clang's version: see ensure_clang.
FUZZ_PACKAGES=(
    clang llvm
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

# find_tool NAME: the path of a clang or LLVM tool, NAME itself when it is
# on the PATH, else the newest versioned one Debian installs (NAME-19 on the
# PATH or /usr/lib/llvm-19/bin/NAME). Prints nothing and fails when none is.
find_tool() {
    local name=$1 best="" best_version=-1 candidate version
    if command -v "$name" >/dev/null 2>&1; then
        command -v "$name"
        return 0
    fi
    for candidate in $(compgen -c "$name-" | sort -u) /usr/lib/llvm-*/bin/"$name"; do
        case "$candidate" in
            /usr/lib/llvm-*/bin/*) version=${candidate#/usr/lib/llvm-}; version=${version%%/*} ;;
            *) version=${candidate#"$name"-} ;;
        esac
        [[ "$version" =~ ^[0-9]+$ ]] || continue
        if [ "$version" -gt "$best_version" ] && command -v "$candidate" >/dev/null 2>&1; then
            best=$(command -v "$candidate")
            best_version=$version
        fi
    done
    [ -n "$best" ] && echo "$best"
}

# need_tool NAME: as find_tool, but says what is missing and fails.
need_tool() {
    find_tool "$1" || {
        say "$1 is not installed (neither $1 nor a versioned $1-N)"
        return 1
    }
}

# ensure_clang: installs Debian's clang, then the libclang-rt package
# (libFuzzer, the sanitizer runtimes) and the OpenMP runtime (which the text
# recogniser's module links) of that clang's major version.
ensure_clang() {
    ensure_packages "${FUZZ_PACKAGES[@]}"
    local clang major
    clang=$(need_tool clang) || return 1
    major=$("$clang" -dumpversion | cut -d. -f1)
    ensure_packages "libclang-rt-$major-dev" "libomp-$major-dev"
}

# Parallel jobs for building and testing; GRAFELTO_JOBS overrides.
jobs() {
    if [ -n "${GRAFELTO_JOBS:-}" ]; then
        echo "$GRAFELTO_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}

# build_tree DIR [CMAKE ARGS...] [-- TARGET...]: configures DIR once (again
# only when the arguments change) and builds it in parallel: every target,
# or only those named after "--".
build_tree() {
    local dir=$1
    shift
    local args=(-G Ninja) targets=()
    while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
        args+=("$1")
        shift
    done
    [ "$#" -gt 0 ] && shift
    targets=("$@")
    local stamp="$dir/.grafelto-configure-args"
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
        cmake -S "$GRAFELTO_ROOT" -B "$dir" "${args[@]}" >/dev/null || return 1
        printf '%s' "${args[*]}" >"$stamp"
    fi
    if [ "${#targets[@]}" -gt 0 ]; then
        cmake --build "$dir" --parallel "$(jobs)" --target "${targets[@]}"
    else
        cmake --build "$dir" --parallel "$(jobs)"
    fi
}

# Warnings are errors in every build the scripts make, so that a warning
# fails the tests as it fails CI. GRAFELTO_WERROR=OFF turns that off (for a
# newer compiler with new warnings, say).
werror() {
    echo "-DGRAFELTO_WERROR=${GRAFELTO_WERROR:-ON}"
}

# The normal build every script shares, in build/: everything, or only the
# targets named (scripts/run builds only the program and its help).
build_main() {
    build_tree "$GRAFELTO_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$(werror)" -- "$@"
}

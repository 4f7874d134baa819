#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   scripts/setup.sh run    install what is missing, build the program with its demo assets and
#                           packs (nothing else), start it on the demo packs
#   scripts/setup.sh test   install what is missing, build everything, run every test
#   scripts/setup.sh deps   only install what is missing
#   scripts/setup.sh build  install and build everything
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
mode="${1:-run}"
shift || true

install_deps() {
    local want=() pkg
    while read -r pkg; do
        pkg="${pkg%%#*}"; pkg="$(echo "$pkg" | xargs)"
        [ -n "$pkg" ] || continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            want+=("$pkg")
        fi
    done < scripts/packages.txt
    [ "${#want[@]}" -gt 0 ] || return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "[setup] these packages are missing: ${want[*]}" >&2
            echo "[setup] this user cannot install them (not root, no sudo). As root, run:" >&2
            echo "    apt-get update && apt-get install -y --no-install-recommends ${want[*]}" >&2
            echo "[setup] (for example through: su -c '...'), then run this command again." >&2
            exit 1
        fi
        sudo="sudo"
    fi
    echo "[setup] installing: ${want[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${want[@]}"
}

# The program draws on an X11 desktop: without one there is nothing to start, so say so before
# spending minutes on the build.
need_display() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "[setup] no display: DISPLAY is not set, and the program needs an X11 desktop." >&2
        echo "[setup] Run this command in a terminal of your desktop session (X11, or Wayland" >&2
        echo "[setup] with Xwayland), or only build with: bash scripts/setup.sh build" >&2
        exit 1
    fi
}

# OSBN_JOBS limits parallel compile and test jobs (default: every core).
jobs="${OSBN_JOBS:-$(nproc)}"

configure() { # configure DIR TYPE [extra cmake args]
    local dir="$1" type="$2"; shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

build() { # build DIR TYPE [extra cmake args]: everything, tests and benchmarks included
    local dir="$1" type="$2"; shift 2
    configure "$dir" "$type" "$@"
    cmake --build "$dir" -j"$jobs"
}

# What `run` starts: the program, the packer and the demo asset tree packed beside the program.
build_program() { # build_program DIR TYPE
    configure "$1" "$2"
    cmake --build "$1" -j"$jobs" --target ostrebane ostrebane-pak demo_assets demo_packs
}

run_tests() { # run_tests DIR
    local dir="$1"
    # GL, X11 key polling and the tray need a real X server; one Xvfb serves the whole run.
    xvfb-run -a -s '-screen 0 2560x3000x24 +extension GLX +render -noreset' \
        ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
}

case "$mode" in
    deps)  install_deps ;;
    build) install_deps; build build RelWithDebInfo ;;
    run)
        need_display
        install_deps
        build_program build RelWithDebInfo
        exec ./build/bin/ostrebane "$@"
        ;;
    test)
        install_deps
        build build RelWithDebInfo
        run_tests build
        # The sanitizer build runs where time allows it: always in CI, on request elsewhere.
        if [ "${CI:-}" = "true" ] || [ "${OSBN_SANITIZE:-}" = "1" ]; then
            build build-asan Debug -DOSBN_SANITIZE=ON
            ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                run_tests build-asan
        fi
        ;;
    *) echo "usage: scripts/setup.sh run|test|deps|build" >&2; exit 2 ;;
esac

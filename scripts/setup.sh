#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   scripts/setup.sh run    install what is missing, build, start the program on the demo packs
#   scripts/setup.sh test   install what is missing, build, run every test
#   scripts/setup.sh deps   only install what is missing
#   scripts/setup.sh build  install and build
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
    if [ "${#want[@]}" -gt 0 ]; then
        echo "[setup] installing: ${want[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${want[@]}"
    fi
}

# OSBN_JOBS limits parallel compile and test jobs (default: every core).
jobs="${OSBN_JOBS:-$(nproc)}"

build() { # build DIR TYPE [extra cmake args]
    local dir="$1" type="$2"; shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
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
        install_deps
        build build RelWithDebInfo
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

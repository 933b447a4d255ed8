#!/usr/bin/env bash
# Builds the suite, all that `cmake --install build` then installs, and starts it in a window
# with Pictavel in your pictures folder as its disk. Arguments go to the suite (./run.sh
# --help, ./run.sh --fullscreen); the build's own lines stay in build/run-build.log unless
# the build fails.
#   ./run.sh --web [--port N]   builds the web version instead and serves it on this
#                               machine at http://127.0.0.1:8080/ (or port N) until Ctrl+C
set -euo pipefail
cd "$(dirname "$0")"
web=false
port=8080
suite_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --web) web=true ;;
    --port)
        [ $# -ge 2 ] || { echo "run.sh: --port needs a number" >&2; exit 2; }
        port=$2
        shift
        ;;
    --port=*) port=${1#--port=} ;;
    *) suite_args+=("$1") ;;
    esac
    shift
done
if $web; then
    case "$port" in
    '' | *[!0-9]*) echo "run.sh: --port takes a number from 1 to 65535, not '$port'" >&2; exit 2 ;;
    esac
    if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
        echo "run.sh: --port takes a number from 1 to 65535, not '$port'" >&2
        exit 2
    fi
    if [ ${#suite_args[@]} -gt 0 ]; then
        echo "run.sh: the web version takes no arguments of the suite's: ${suite_args[*]}" >&2
        exit 2
    fi
    ./scripts/build-web.sh
    echo "Pictavel for the browser: open the address below (Ctrl+C stops the server)."
    exec node scripts/serve-web.js build-web/web "$port"
fi
./scripts/install-packages.sh
mkdir -p build
log=build/run-build.log
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j "$(nproc)" --target suite; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: the build failed; its lines are above and in $log" >&2
    exit 1
fi
exec ./build/apps/pictavel-suite "${suite_args[@]}"

#!/usr/bin/env bash
# Builds the suite, all that `cmake --install build` then installs, and starts it in a window
# with Pictavel in your pictures folder as its disk. Arguments go to the suite (./run.sh
# --help, ./run.sh --fullscreen); the build's own lines stay in build/run-build.log unless
# the build fails.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh
mkdir -p build
log=build/run-build.log
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j "$(nproc)" --target suite; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: the build failed; its lines are above and in $log" >&2
    exit 1
fi
exec ./build/apps/pictavel-suite "$@"

#!/usr/bin/env bash
# Builds the web version into build-web/web (emscripten, optimised, warnings as errors),
# installing what it needs with apt-get first. Extra arguments go to its configure
# (-DPICTAVEL_DESKTOP_BUILD=DIR for the browser tests). The build's own lines go to
# build-web/build.log unless it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-packages.sh --web
mkdir -p build-web
log=build-web/build.log
if ! { emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPICTAVEL_WERROR=ON "$@" &&
       cmake --build build-web -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "build-web.sh: the web build failed; its lines are above and in $log" >&2
    exit 1
fi

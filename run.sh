#!/usr/bin/env bash
# Builds the suite and starts it in a window, with your pictures folder as its disk.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target pictavel-suite
pictures="${PICTAVEL_PICTURES:-${XDG_PICTURES_DIR:-$HOME/Pictures}/Pictavel}"
mkdir -p "$pictures"
exec ./build/apps/pictavel-suite --disk "$pictures" "$@"

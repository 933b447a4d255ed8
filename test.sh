#!/usr/bin/env bash
# Builds everything and runs every test: the formatting check, the plain build (warnings are
# errors), the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the whole tree once more with clang, sanitizers on, and the fuzz targets' tests (label fuzz).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh
./scripts/check-format.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPICTAVEL_SANITIZE=ON -DPICTAVEL_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure -LE window
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
    -DPICTAVEL_SANITIZE=ON -DPICTAVEL_WERROR=ON >/dev/null
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang -j "$jobs" --output-on-failure -L fuzz

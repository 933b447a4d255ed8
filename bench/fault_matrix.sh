#!/usr/bin/env bash
# The whole fault matrix: every DOS error, every critical code and a full disk, injected at
# each disk operation of each file operation of the programs (tests/session's
# fault_matrix_test.cpp runs a slice of it in the suite). Runs in the given build tree
# (default: build-soak, the optimised sanitizer tree bench/soak.sh makes) and prints each
# part's count of cases and of failed ones.
# Usage: bench/fault_matrix.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-soak}"
if [ ! -d "$build" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVEL_SANITIZE=ON \
        -DPICTAVEL_WINDOW=OFF >/dev/null
fi
cmake --build "$build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target pictavel_tests \
    > "$build/fault_matrix_build.log" 2>&1 || { tail -40 "$build/fault_matrix_build.log"; exit 1; }
status=0
PICTAVEL_FAULT_MATRIX=all "$build/tests/pictavel_tests" --gtest_filter='*FaultMatrix*' \
    > "$build/fault_matrix.log" 2>&1 || status=$?
grep -E '^fault matrix:|^\[ +(OK|FAILED) +\]' "$build/fault_matrix.log"
awk '/^fault matrix:/ { cases += $3; failed += $5 } END { printf "whole matrix: %d cases, %d failed\n", cases, failed }' \
    "$build/fault_matrix.log"
exit "$status"

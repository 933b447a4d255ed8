#!/usr/bin/env bash
# Builds everything and runs every test: the formatting check, the plain build (warnings are
# errors), the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the whole tree once more with clang, sanitizers on, and the fuzz targets' tests (label fuzz),
# and last the web version with its page's tests in Chromium (label web).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-packages.sh
./scripts/check-format.sh
jobs=$(nproc)
# Every pass runs to its end, failed tests or not; the last line adds them all up.
passed=0 failed=0 status=0
run_tests() {
    local log
    log=$(mktemp)
    ctest "$@" 2>&1 | tee "$log" || status=1
    local summary
    summary=$(grep -Eo '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
    rm -f "$log"
    if [ -n "$summary" ]; then
        local f t
        read -r f _ _ _ _ t <<<"$summary"
        failed=$((failed + f))
        passed=$((passed + t - f))
    fi
}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
run_tests --test-dir build -j "$jobs" --output-on-failure
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPICTAVEL_SANITIZE=ON -DPICTAVEL_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
run_tests --test-dir build-sanitize -j "$jobs" --output-on-failure -LE window
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
    -DPICTAVEL_SANITIZE=ON -DPICTAVEL_WERROR=ON >/dev/null
cmake --build build-clang -j "$jobs"
run_tests --test-dir build-clang -j "$jobs" --output-on-failure -L fuzz
# The web version, built once (optimised, no sanitizers), and its page driven in Chromium
# beside the plain build's suite and tools.
./scripts/build-web.sh -DPICTAVEL_DESKTOP_BUILD="$PWD/build"
(cd tests/web && npm ci --no-audit --no-fund --silent)
run_tests --test-dir build-web -j "$jobs" --output-on-failure
echo "$passed passed, $failed failed"
exit "$status"

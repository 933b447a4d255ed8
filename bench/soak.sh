#!/usr/bin/env bash
# Long random sessions of the programs under AddressSanitizer and UndefinedBehaviorSanitizer:
# random stylus moves, presses of both buttons and keys (the menus' keys most often), names,
# one-off disk and printer faults; after each step the program must still run and look at
# its input, and at the end of each session Exit must still end it. Builds an optimised
# sanitizer tree of its own (build-soak) and runs tests/soak's random_sessions there.
# Usage: bench/soak.sh [MINUTES] [SEED] [PROGRAM]   (default: 60 minutes shared by both
# programs, seed 1; PROGRAM pictavel or slidora gives all the minutes to one)
# A failed session leaves its headless script in soak-failures/, which replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
seed="${2:-1}"
program=()
[ -n "${3:-}" ] && program=(--program "$3")
build=build-soak
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVEL_SANITIZE=ON \
    -DPICTAVEL_WINDOW=OFF >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target random_sessions \
    > "$build/soak_build.log" 2>&1 || { tail -40 "$build/soak_build.log"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p soak-failures
"$build/tests/soak/random_sessions" --minutes "$minutes" --seed "$seed" --compare-every-frame --work "$work/work" \
    --failures soak-failures --assets assets "${program[@]}"

#!/usr/bin/env bash
# Checks that every C++ source in the tree (tracked, or new and not ignored) is formatted as
# the repository's .clang-format says. With --fix it formats them in place instead. Lines
# between "clang-format off" and "on" are left as they stand.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$format" -i --style=file "${sources[@]}"
else
    "$format" --dry-run --Werror --style=file "${sources[@]}"
    echo "format: ${#sources[@]} sources as .clang-format says"
fi

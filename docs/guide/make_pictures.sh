#!/usr/bin/env bash
# Makes the user guide's pictures by running its scripts headless: painting.txt in the paint
# program, then show.txt in the picture show on the disk it filled; the page it printed is
# print.png. Usage: make_pictures.sh BIN_DIR OUT_DIR (BIN_DIR holds pictavel and slidora).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/disk"
cp "$here/painting.txt" "$here/show.txt" "$work/"
run() {
    local code=0
    "$bin/$1" --headless --script "$work/$2" --disk "$work/disk" 2>"$work/errors.txt" || code=$?
    # A script that ends with the program still running is how these end.
    if [ "$code" -ne 0 ] && [ "$code" -ne 64 ]; then
        cat "$work/errors.txt" >&2
        echo "make_pictures: $1 $2 ended with $code" >&2
        exit 1
    fi
}
run pictavel painting.txt
run slidora show.txt
cp "$work/disk/PRINT001.PNG" "$work/print.png"
cp "$work"/*.png "$out/"

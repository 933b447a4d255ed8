#!/usr/bin/env bash
# The user guide's pictures are what its scripts make with this build, byte for byte, and
# every picture the guide shows is one of them. After a change that shows differently,
# `cmake --build BUILD --target guide_pictures` makes them again (look at them before they
# are committed). Usage: guide_pictures_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
source_dir=$1
bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source_dir/docs/guide/make_pictures.sh" "$bin" "$work"
stale=0
for made in "$work"/*.png; do
    name=$(basename "$made")
    if ! cmp -s "$made" "$source_dir/docs/guide/$name"; then
        echo "guide pictures: docs/guide/$name is not what the scripts make now" >&2
        stale=1
    fi
done
for shown in $(grep -o 'guide/[a-z-]*\.png' "$source_dir/docs/user-guide.md" | sort -u); do
    if [ ! -f "$work/$(basename "$shown")" ]; then
        echo "guide pictures: the guide shows docs/$shown, which no script makes" >&2
        stale=1
    fi
done
[ "$stale" -eq 0 ] || {
    echo "guide pictures: cmake --build BUILD --target guide_pictures makes them again" >&2
    exit 1
}

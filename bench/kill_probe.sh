#!/usr/bin/env bash
# Kills the picture tools and the paint program with SIGKILL at random moments and counts
# what each kill leaves behind, and what is still left once the same tool has run once more
# in the same folder: temporary files, and files under a target's name that are not whole.
#   bench/kill_probe.sh [BUILD_DIR] [KILLS_PER_KIND]     (default: build 100)
# Every target file found is compared with what an undisturbed run writes.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
kills=${2:-100}
apps=$build/apps
work=$(mktemp -d "${TMPDIR:-/tmp}/pictavel_kill_probe.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Inputs of some weight: the title as a large PNG (3200 x 2000), eight copies under their own
# names, and their .PIC files.
mkdir in ref
"$apps/pic2png" --scale 10 -o in "$source_dir/assets/pvtitle" >/dev/null
for i in 1 2 3 4 5 6 7 8; do cp in/pvtitle.png "in/p$i.png"; done
rm in/pvtitle.png
"$apps/png2pic" -o ref in/*.png >/dev/null
mkdir pics && cp ref/*.PIC pics/
"$apps/pic2png" --scale 4 -o ref pics/*.PIC >/dev/null
printf 'wait 300\nclick\nwait 500\n' >script.txt

# Hidden files: every temporary of the tools and the programs starts with a dot.
temporaries() { find "$1" -mindepth 1 -maxdepth 1 -name '.*' | wc -l; }
# Target files that differ from the undisturbed run's.
spoiled() {
    local n=0 f
    for f in "$1"/*; do
        [ -f "$f" ] || continue
        [ -f "ref/$(basename "$f")" ] && ! cmp -s "$f" "ref/$(basename "$f")" && n=$((n + 1))
    done
    echo "$n"
}
delay() { printf '0.%03d' $((RANDOM % ${1})); }

probe() { # NAME MAX_DELAY_MS KILL_COMMAND... ; then NEXT_COMMAND after --
    local name=$1 max=$2
    shift 2
    local kill_cmd=() next_cmd=()
    while [ "$1" != -- ]; do kill_cmd+=("$1"); shift; done
    shift
    next_cmd=("$@")
    local left=0 left_runs=0 after=0 bad=0 i
    for ((i = 0; i < kills; i++)); do
        rm -rf out && mkdir out
        "${kill_cmd[@]}" >/dev/null 2>&1 &
        local pid=$!
        sleep "$(delay "$max")"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        local t
        t=$(temporaries out)
        left=$((left + t))
        [ "$t" -gt 0 ] && left_runs=$((left_runs + 1))
        bad=$((bad + $(spoiled out)))
        "${next_cmd[@]}" >/dev/null 2>&1 || true
        after=$((after + $(temporaries out)))
        bad=$((bad + $(spoiled out)))
    done
    printf '%-22s %6d kills  %4d left temporaries (%d runs)  %4d after the next run  %4d spoiled targets\n' \
        "$name" "$kills" "$left" "$left_runs" "$after" "$bad"
}

probe png2pic 400 "$apps/png2pic" -o out in/p1.png in/p2.png in/p3.png in/p4.png in/p5.png \
    in/p6.png in/p7.png in/p8.png -- "$apps/png2pic" -o out in/p1.png
probe pic2png 150 "$apps/pic2png" --scale 4 -o out pics/P1.PIC pics/P2.PIC pics/P3.PIC \
    pics/P4.PIC pics/P5.PIC pics/P6.PIC pics/P7.PIC pics/P8.PIC -- \
    "$apps/pic2png" --scale 4 -o out pics/P1.PIC
probe "pictavel start-up" 30 "$apps/pictavel" --headless --script script.txt --disk out -- \
    "$apps/pictavel" --headless --script script.txt --disk out

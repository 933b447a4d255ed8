#!/usr/bin/env bash
# Measures the suite in a window under Xvfb: the share of one core it takes while the menu
# waits for input and while the mouse draws, the time from a mouse move to the presented
# frame with the crosshair there, the time from launch to the title, and its peak memory.
# Usage: bench/window_cpu.sh [BUILD_DIR] [SECONDS]   (default: build, 10 s a phase)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-10}"
suite="$build/apps/pictavel-suite"
[ -x "$suite" ] || { echo "no $suite: build the pictavel-suite target first" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid=""
suite_pid=""
cleanup() {
    [ -n "$suite_pid" ] && kill "$suite_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"

mkdir "$work/disk"
launched=$(date +%s.%N)
PICTAVEL_LOG_LATENCY=1 /usr/bin/time -v "$suite" --disk "$work/disk" 2> "$work/log" &
time_pid=$!
for _ in $(seq 100); do
    suite_pid=$(pgrep -P "$time_pid" || true)
    [ -n "$suite_pid" ] && break
    sleep 0.02
done
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Pictavel$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || { echo "the window did not open" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# The screen position of picture pixel (x, y) in the default window: the 960 x 720 picture
# inside the monitor's border, 87 pixels from the left and 43 from the top.
at() { echo $((X + 87 + $1 * 3 + 1)) $((Y + 43 + ($2 * 36 + 18) / 10)); }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$suite_pid/stat"; }
hz=$(getconf CLK_TCK)
share() { # ticks before, ticks after, wall seconds
    awk -v a="$1" -v b="$2" -v s="$3" -v hz="$hz" 'BEGIN { printf "%.2f %%", 100 * (b - a) / hz / s }'
}

sleep 1
xdotool mousemove $(at 300 160) click 1
sleep 1.5
before=$(cpu_ticks); start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks); end=$(date +%s.%N)
idle=$(share "$before" "$after" "$(echo "$end - $start" | bc)")

xdotool key space
sleep 0.5
xdotool mousemove $(at 160 100)
sleep 0.3
xdotool mousedown 1
lines_before=$(wc -l < "$work/log")
before=$(cpu_ticks); start=$(date +%s.%N)
frames=$((seconds * 60))
for i in $(seq 0 "$frames"); do
    # A circle of radius 60 once every two seconds: about 3 picture pixels a frame.
    xy=$(awk -v i="$i" 'BEGIN { a = i * 3.14159 / 60; printf "%d %d", 160 + 60 * cos(a), 100 + 60 * sin(a) }')
    xdotool mousemove $(at $xy)
    sleep 0.016
done
after=$(cpu_ticks); end=$(date +%s.%N)
drawing=$(share "$before" "$after" "$(echo "$end - $start" | bc)")
xdotool mouseup 1
sleep 0.3
latency=$(tail -n +"$((lines_before + 1))" "$work/log" | awk '/^move to/ { n++; s += $6; if ($6 > m) m = $6 }
    END { if (n) printf "%d moves, mean %.1f ms (%.2f frames), worst %.1f ms (%.2f frames)", n, s / n, s / n / 16.667, m, m / 16.667 }')

xdotool key space
sleep 0.7
xdotool key I
sleep 0.7
xdotool key D
wait "$time_pid" || true
suite_pid=""
first=$(awk '/^first frame presented at/ { print $5 }' "$work/log")
peak=$(awk -F: '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$work/log")
echo "CPU share of one core, menu waiting: $idle (goal under 1 %)"
echo "CPU share of one core, mouse drawing: $drawing (goal under 5 %)"
echo "mouse move to presented crosshair: $latency"
echo "launch to the title presented: $(echo "($first - $launched) * 1000" | bc | cut -d. -f1) ms (goal under 100 ms)"
echo "peak memory: $peak (goal under 20 MB)"

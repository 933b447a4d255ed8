#!/usr/bin/env bash
# Measures the suite in a window under Xvfb beside two native programs, the same way in one
# run: the share of one core each takes while it waits and while the mouse draws, and the
# time from a mouse move to the first change on the X server's screen (bench/latency_probe,
# which reads the server's damage reports, not the programs' own logs). The peers are
# bench/native_draw (an SDL2 program of our own that draws a line to every mouse position
# at once) and xeyes from x11-apps (a native X11 program that redraws as the pointer moves).
# Then the suite's launch to the title, its peak memory, and the headless runner's virtual
# seconds per wall second at the menu and while drawing.
# Usage: bench/window_cpu.sh [BUILD_DIR] [SECONDS] [MOVES]   (default: build, 10 s, 300 moves)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-10}"
moves="${3:-300}"

# The probe moves the pointer through XTEST and reads the server's damage reports: it needs
# the headers of both extensions.
./scripts/install-packages.sh xvfb xdotool x11-apps libxdamage-dev libxtst-dev
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target pictavel-suite pictavel native_draw latency_probe -j 4 >/dev/null
suite="$build/apps/pictavel-suite"
probe="$build/bench/latency_probe"
native="$build/bench/native_draw"

. bench/xvfb_session.sh

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
share() { # ticks before, ticks after, wall seconds
    awk -v a="$1" -v b="$2" -v s="$3" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }'
}
# The share of a core the process takes while the caller's command runs.
cpu_during() { # pid, command...
    local pid=$1
    shift
    local before start after end
    before=$(cpu_ticks "$pid")
    start=$(now)
    "$@"
    after=$(cpu_ticks "$pid")
    end=$(now)
    share "$before" "$after" "$(echo "$end - $start" | bc)"
}
# The probe round an ellipse of 180 x 216 pixels about (cx, cy), as the suite's picture shows
# a circle of radius 60 of its pixels: about 3 picture pixels a move, one move a frame.
probe_at() { # window cx cy
    "$probe" "$1" "$2" "$3" 180 216 "$moves" 16 > "$work/probe" || true
    tail -1 "$work/probe" > "$work/latency"
}
latency() { awk '{ gsub(",", ""); print $3, $10 }' "$work/latency"; } # median worst

# ---- the suite -----------------------------------------------------------------------------
mkdir "$work/disk"
launched=$(now)
PICTAVEL_LOG_LATENCY=1 /usr/bin/time -v "$suite" --disk "$work/disk" 2> "$work/log" &
time_pid=$!
for _ in $(seq 100); do
    app_pid=$(pgrep -P "$time_pid" || true)
    [ -n "$app_pid" ] && break
    sleep 0.02
done
window=$(find_window '^Pictavel$')
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
xdotool mousemove $(at 300 160) click 1
sleep 1.5
suite_waiting=$(cpu_during "$app_pid" sleep "$seconds")
xdotool key space
sleep 0.5
xdotool mousemove $(at 220 100)
sleep 0.3
xdotool mousedown 1
sleep 0.3
read -r cx cy <<< "$(at 160 100)"
suite_drawing=$(cpu_during "$app_pid" probe_at "$window" "$cx" "$cy")
read -r suite_median suite_worst <<< "$(latency)"
xdotool mouseup 1
sleep 0.3
xdotool key space
sleep 0.7
xdotool key I
sleep 0.7
xdotool key D
wait "$time_pid" || true
app_pid=""
first=$(awk '/^first frame presented at/ { print $5 }' "$work/log")
peak=$(awk -F: '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$work/log")

# ---- the native SDL2 drawing program ---------------------------------------------------------
"$native" &
app_pid=$!
window=$(find_window '^native-draw$')
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
native_waiting=$(cpu_during "$app_pid" sleep "$seconds")
xdotool mousemove $((X + 480 + 180)) $((Y + 360))
sleep 0.3
xdotool mousedown 1
sleep 0.3
native_drawing=$(cpu_during "$app_pid" probe_at "$window" $((X + 480)) $((Y + 360)))
read -r native_median native_worst <<< "$(latency)"
xdotool mouseup 1
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

# ---- xeyes ---------------------------------------------------------------------------------
xeyes -geometry 400x300+440+362 &
app_pid=$!
window=$(find_window '^xeyes$')
sleep 1
xdotool mousemove $((640 + 180)) 512
sleep 0.5
eyes_waiting=$(cpu_during "$app_pid" sleep "$seconds")
eyes_drawing=$(cpu_during "$app_pid" probe_at "$window" 640 512)
read -r eyes_median eyes_worst <<< "$(latency)"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# ---- the headless runner -------------------------------------------------------------------
# A minute of machine time at the waiting menu, and half a minute of strokes in picture mode.
cat > "$work/menu.txt" <<'EOF'
wait 1500
click
wait 60000
EOF
{
    printf 'wait 1500\nclick\nwait 300\nkey Space\nwait 300\nmove 40 40\nwait 100\ndown\n'
    for i in $(seq 0 59); do
        printf 'glide %d %d 250\nglide %d %d 250\n' $((40 + i * 4)) 160 $((40 + i * 4 + 2)) 40
    done
    printf 'up\nwait 100\n'
} > "$work/draw.txt"
headless() { # script, virtual seconds: the best of five runs, as a run is short enough
    # (tens of milliseconds) for the rest of the machine's work to show in a single one
    local start end best=""
    for _ in 1 2 3 4 5; do
        start=$(now)
        "$build/apps/pictavel" --headless --script "$1" --disk "$work/disk" 2>/dev/null || true
        end=$(now)
        best=$(awk -v b="$best" -v t="$(echo "$end - $start" | bc)" \
            'BEGIN { print (b == "" || t < b) ? t : b }')
    done
    awk -v v="$2" -v s="$best" 'BEGIN { printf "%.0f", v / s }'
}
menu_rate=$(headless "$work/menu.txt" 61.5)
draw_rate=$(headless "$work/draw.txt" 32.3)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
echo "mouse move to the first visible change while drawing (X server), median / worst:"
echo "  suite         $suite_median / $suite_worst ms"
echo "  native_draw   $native_median / $native_worst ms  (suite's median $(ratio "$suite_median" "$native_median") times)"
echo "  xeyes         $eyes_median / $eyes_worst ms  (suite's median $(ratio "$suite_median" "$eyes_median") times)"
echo "CPU share of one core, waiting / drawing:"
echo "  suite (menu / picture mode)  $suite_waiting % / $suite_drawing %"
echo "  native_draw                  $native_waiting % / $native_drawing %"
echo "  xeyes                        $eyes_waiting % / $eyes_drawing %"
echo "headless runner, virtual seconds per second: menu waiting $menu_rate, drawing $draw_rate"
echo "launch to the title presented: $(echo "($first - $launched) * 1000" | bc | cut -d. -f1) ms"
echo "suite's peak memory: $peak"

#!/usr/bin/env bash
# The live loop in a real window under Xvfb, beside mtPaint (Debian's mtpaint, a native GTK
# paint program) in the same run: the time from a mouse move to the first change on the X
# server's screen while drawing (bench/latency_probe, from the server's damage reports) for
# moves of 4 picture pixels and more, its median, 90th percentile and worst; each program's
# share of a core while it waits with nothing to do (the suite at its menu); and how the
# machine's clock kept to the wall clock over SECONDS of real time, idle at the menu,
# drawing, in a show nobody touches and while sound plays (the window's PICTAVEL_LOG_PACE
# line: the machine's seconds against the wall's, and the most it fell behind).
# Usage: bench/window_pace.sh [BUILD_DIR] [SECONDS] [MOVES]   (default: build, 60 s, 300 moves)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-60}"
moves="${3:-300}"

./scripts/install-packages.sh xvfb xdotool libxdamage-dev libxtst-dev mtpaint python3
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target pictavel-suite pictavel slidora png2pic latency_probe tone_window \
    -j 4 >/dev/null
probe="$build/bench/latency_probe"

. bench/xvfb_session.sh

# The CPU time of a process's threads, in nanoseconds, and its share of a core meanwhile.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s }'; }
cpu_during() { # pid, seconds
    local before start after end
    before=$(cpu_ns "$1")
    start=$(now)
    sleep "$2"
    after=$(cpu_ns "$1")
    end=$(now)
    awk -v a="$before" -v b="$after" -v s="$(echo "$end - $start" | bc)" \
        'BEGIN { printf "%.3f", 100 * (b - a) / 1e9 / s }'
}
# The probe round an ellipse about (cx, cy): 1/120 of a turn a move, one a frame; its
# summary's median, 90th percentile and worst.
probe_at() { # window cx cy rx ry
    "$probe" "$1" "$2" "$3" "$4" "$5" "$moves" 16 | tail -1 \
        | awk '{ gsub(",", ""); print $3, $7, $10 }'
}
# Ellipses as the suite's 4:3 picture shows circles of 80 and 100 picture pixels at scale 3:
# 240 x 288 and 300 x 360 screen pixels, moves of 4.2 and 5.2 picture pixels.
circles=("240 288" "300 360")

# ---- the suite: latency while drawing, then the waiting menu ---------------------------------
mkdir "$work/disk"
./"$build"/apps/pictavel-suite --disk "$work/disk" 2>/dev/null &
app_pid=$!
window=$(find_window '^Pictavel$')
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
xdotool mousemove $(at 300 160) click 1
sleep 1.5
xdotool key space
sleep 0.5
suite_latency=()
read -r cx cy <<< "$(at 160 100)"
for circle in "${circles[@]}"; do
    read -r rx ry <<< "$circle"
    xdotool mousemove $((cx + rx)) "$cy"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    suite_latency+=("$(probe_at "$window" "$cx" "$cy" "$rx" "$ry")")
    xdotool mouseup 1
    sleep 0.3
done
xdotool key space
sleep 1.5
suite_idle=$(cpu_during "$app_pid" "$seconds")
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

# ---- mtPaint: the same moves with its paint brush on a grey picture, then waiting -----------
python3 - "$work/grey.png" <<'EOF'
import struct, sys, zlib
w, h = 1000, 800
rows = b"".join(b"\x00" + b"\x80\x80\x80" * w for _ in range(h))
chunk = lambda t, b: struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n"
    + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
EOF
mkdir "$work/home"
HOME="$work/home" mtpaint "$work/grey.png" 2>/dev/null &
app_pid=$!
window=$(find_window 'mtPaint')
sleep 1
xdotool windowsize "$window" 1280 1024 windowmove "$window" 0 0
sleep 1
# Its paint brush, on the toolbar, then the ellipses about the middle of the picture.
xdotool mousemove 437 44 click 1
sleep 0.5
mtpaint_latency=()
for circle in "${circles[@]}"; do
    read -r rx ry <<< "$circle"
    xdotool mousemove $((660 + rx)) 512
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    mtpaint_latency+=("$(probe_at "$window" 660 512 "$rx" "$ry")")
    xdotool mouseup 1
    sleep 0.3
done
sleep 1
mtpaint_idle=$(cpu_during "$app_pid" "$seconds")
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# ---- the machine's clock against the wall clock ------------------------------------------
pace_line() { grep '^pace:' "$1" | tail -1 | sed 's/^pace: //'; }
start_suite() { # program, its window's title, log
    PICTAVEL_LOG_PACE=1 ./"$build"/apps/"$1" --disk "$work/disk" 2> "$3" &
    app_pid=$!
    window=$(find_window "^$2\$")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    sleep 1
}
# Ends the program its own way (the pace line comes at its end): `keys` typed a little apart.
end_with() { # keys...
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.7
    done
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
# Idle at the menu.
start_suite pictavel Pictavel "$work/idle.log"
xdotool mousemove $(at 300 160) click 1
sleep "$seconds"
end_with i d
# Drawing: strokes round a circle, a move a frame, for the whole time.
start_suite pictavel Pictavel "$work/draw.log"
xdotool mousemove $(at 300 160) click 1
sleep 1
xdotool key space
sleep 0.5
read -r cx cy <<< "$(at 160 100)"
xdotool mousemove $((cx + 240)) "$cy"
sleep 0.3
xdotool mousedown 1
"$probe" "$window" "$cx" "$cy" 240 288 $((seconds * 60)) 16 > /dev/null
xdotool mouseup 1
end_with space i d
# A show nobody touches: five pictures of one colour each, display time 3.
python3 - "$work/disk" <<'EOF'
import struct, sys, zlib
chunk = lambda t, b: struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b))
for name, rgb in zip("ABCDE", [b"\xaa\0\0", b"\0\xaa\0", b"\0\0\xaa", b"\xaa\x55\0", b"\xff" * 3]):
    rows = b"".join(b"\0" + rgb * 320 for _ in range(200))
    open(f"{sys.argv[1]}/{name}.png", "wb").write(b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", 320, 200, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
EOF
./"$build"/apps/png2pic "$work"/disk/[A-E].png > /dev/null
start_suite slidora Slidora "$work/show.log"
xdotool mousemove $(at 300 100) click 1
sleep 1
xdotool key s
sleep 0.3
xdotool key 3 Escape
sleep 0.5
xdotool key r
sleep "$seconds"
end_with Escape Escape d
# Sound: a window whose program plays tones.
PICTAVEL_LOG_PACE=1 ./"$build"/bench/tone_window "$seconds" 2> "$work/sound.log"

echo "mouse move to the first visible change while drawing (X server), median / 90th percentile / worst:"
for i in "${!circles[@]}"; do
    read -r rx _ <<< "${circles[$i]}"
    step=$(awk -v r="$rx" 'BEGIN { printf "%.1f", 2 * 3.14159265 * r / 3 / 120 }')
    read -r sm sp sw <<< "${suite_latency[$i]}"
    read -r mm mp mw <<< "${mtpaint_latency[$i]}"
    echo "  moves of $step picture pixels: suite $sm / $sp / $sw ms, mtPaint $mm / $mp / $mw ms"
done
echo "CPU share of one core while waiting: suite at its menu $suite_idle %, mtPaint $mtpaint_idle %"
echo "the machine's clock over $seconds s of real time:"
echo "  idle at the menu: $(pace_line "$work/idle.log")"
echo "  drawing:          $(pace_line "$work/draw.log")"
echo "  a show left alone: $(pace_line "$work/show.log")"
echo "  sound playing:    $(pace_line "$work/sound.log")"

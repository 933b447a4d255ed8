# Sourced by the window benchmarks: a folder of their own in $work, an Xvfb display of
# 1280 x 1024 in $DISPLAY, both gone at the end with the program in $app_pid; find_window,
# which waits for a window by its name and prints its id, and at, the screen position of a
# picture pixel in the suite's window.
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"

now() { date +%s.%N; }
find_window() { # name pattern
    local w=""
    for _ in $(seq 200); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$w" ] && break
        sleep 0.05
    done
    [ -n "$w" ] || { echo "the window $1 did not open" >&2; exit 1; }
    echo "$w"
}
# The screen position of picture pixel (x, y) in the suite's window at scale 3 (the default
# on this display), its corner at ($X, $Y): the 960 x 720 picture inside the monitor's
# border, 87 pixels from the left and 43 from the top.
at() { echo $((X + 87 + $1 * 3 + 1)) $((Y + 43 + ($2 * 36 + 18) / 10)); }

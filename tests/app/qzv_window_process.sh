#!/usr/bin/env bash
# Runs the real qzv on a virtual X display of its own: the main window appears
# at 810 x 610 (also when extra arguments are given), and a click on its close
# button ends the program with status 0.
#   qzv_window_process.sh <path-to-qzv>
set -u
qzv=$1
work=$(mktemp -d)
xvfb_pid=""
trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

# Xvfb picks a free display number itself and writes it to us, so parallel
# tests never race for one. -noreset: the server would otherwise reset when
# one run's last client leaves, and refuse the next run's first connection.
mkfifo "$work/display"
exec 3<>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 100); do
    read -r -t 0.1 display <&3 && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
done
[[ -n "$display" ]] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# A private application directory: the program never writes beside the build.
cp "$qzv" "$work/qzv"

fail() {
    echo "FAIL: $*" >&2
    [[ -n "${pid-}" ]] && kill "$pid" 2>/dev/null
    exit 1
}

run_once() {
    local label=$1
    shift
    "$work/qzv" "$@" >"$work/out.log" 2>&1 &
    pid=$!
    local wid=""
    for _ in $(seq 1 200); do
        wid=$(xdotool search --pid "$pid" --onlyvisible --name "ZorvelWEBSHELL" 2>/dev/null | head -n1)
        [[ -n "$wid" ]] && break
        kill -0 "$pid" 2>/dev/null || fail "$label: qzv ended before showing its window: $(cat "$work/out.log")"
        sleep 0.1
    done
    [[ -n "$wid" ]] || fail "$label: no window titled ZorvelWEBSHELL appeared"
    local geometry
    geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
    [[ "$geometry" == "810x610" ]] || fail "$label: window is $geometry, not 810x610"
    grep -q "load stylesheet" "$work/out.log" || fail "$label: the style sheet was not loaded"
    grep -q "Load Translater Failed" "$work/out.log" && fail "$label: the catalogue did not load"

    # The system button (left of minimise and close) does nothing.
    xdotool mousemove --window "$wid" 732 24 click 1
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "$label: a click on the system button ended qzv"

    # The close button: 27 x 29 at the panel's top right corner (the panel
    # lies inside a 10-pixel shadow band).
    xdotool mousemove --window "$wid" 786 24 click 1
    local status=""
    for _ in $(seq 1 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            break
        fi
        sleep 0.1
    done
    [[ -n "$status" ]] || fail "$label: qzv still runs after its close button was clicked"
    [[ "$status" == 0 ]] || fail "$label: qzv ended with status $status, not 0"
    pid=""
    echo "ok: $label"
}

run_once "no argument"
run_once "two arguments" first second
run_once "three arguments" a b c

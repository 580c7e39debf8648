#!/usr/bin/env bash
# Runs the real qzv on a virtual X display of its own: the main window appears
# (also when extra arguments are given) with its 790 x 590 panel in a 1-pixel
# border, as no compositing manager runs here to show a shadow band, and a
# click on its close button ends the program with status 0.
#   qzv_window_process.sh <path-to-qzv>
set -u
qzv=$1
work=$(mktemp -d)
source "$(dirname "$0")/../support/private-xvfb.sh"
trap 'stop_private_xvfb; rm -rf "$work"' EXIT
start_private_xvfb "$work" 1280x1024 || exit 1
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
    [[ "$geometry" == "792x592" ]] || fail "$label: window is $geometry, not 792x592"
    grep -q "load stylesheet" "$work/out.log" || fail "$label: the style sheet was not loaded"
    grep -q "Load Translater Failed" "$work/out.log" && fail "$label: the catalogue did not load"

    # The menu button (left of minimise and close) opens its menu and nothing else; Esc closes
    # the menu again.
    xdotool mousemove --window "$wid" 723 15 click 1
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "$label: a click on the menu button ended qzv"
    xdotool key Escape
    sleep 0.3

    # The close button: 27 x 29 at the panel's top right corner (the panel
    # lies inside the 1-pixel border).
    xdotool mousemove --window "$wid" 777 15 click 1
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

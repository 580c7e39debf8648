#!/usr/bin/env bash
# Runs a test program in a real X window on a virtual display of its own, with a
# session bus of its own (for the test file manager):
#   journey.sh <program> [arguments...]
set -u
work=$(mktemp -d)
xvfb_pid=""
trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

# Xvfb picks a free display number itself and writes it to us, so parallel
# tests never race for one.
mkfifo "$work/display"
exec 3<>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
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

dbus-run-session -- "$@"

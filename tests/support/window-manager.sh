#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own with a real window manager
# (openbox) and no compositing manager:
#   window-manager.sh <program> [arguments...]
set -u
work=$(mktemp -d)
source "$(dirname "$0")/private-xvfb.sh"
wm_pid=""
trap '[[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null; stop_private_xvfb; rm -rf "$work"' EXIT
start_private_xvfb "$work" 1280x1024 || exit 1

HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || { echo "FAIL: openbox ended: $(cat "$work/openbox.log")" >&2; exit 1; }
    sleep 0.1
done
"$@"

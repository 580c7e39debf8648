# Sourced by the real-window tests: starts an X server of their own and points
# DISPLAY at it; the caller's EXIT trap calls stop_private_xvfb.
#   start_private_xvfb <work-dir> <width>x<height>
#
# Xvfb picks a free display number itself and writes it to us, so parallel
# tests never race for one. -noreset: the server would otherwise reset when one
# client's last connection closes, and refuse the next client under load.

xvfb_pid=""

start_private_xvfb() {
    local work=$1 size=$2 display=""
    mkfifo "$work/display"
    exec 3<>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        read -r -t 0.1 display <&3 && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
    done
    [[ -n "$display" ]] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; return 1; }
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
}

stop_private_xvfb() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    return 0
}

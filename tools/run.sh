#!/usr/bin/env bash
# Installs what qzv needs, builds it and starts build/app/qzv. Without a
# display it starts the program on a virtual one (Xvfb) and says so.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
app="$top/build/app/qzv"
if [[ -n "${DISPLAY-}" || -n "${WAYLAND_DISPLAY-}" ]]; then
  exec "$app" "$@"
fi
echo "qzv: no display found (DISPLAY is not set). Starting qzv on a virtual X display (Xvfb)."
echo "qzv: the window is not visible from here; to see it, run this command in a desktop session,"
echo "qzv: or over 'ssh -X', or point DISPLAY at an X server. Close it with Ctrl+C."
exec xvfb-run -a -s "-screen 0 1280x800x24" "$app" "$@"

#!/usr/bin/env bash
# Regenerates the README's pictures of the main screens in docs/screenshots/
# with the render tool of a build:
#   tools/render/screenshots.sh <build-dir>
# Run it after a change to a screen and commit the pictures with the change.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: tools/render/screenshots.sh <build-dir>}
render="$build/tools/render/qzv_render"
[[ -x "$render" ]] || { echo "screenshots: $render is missing; build the qzv_render target first" >&2; exit 1; }

# The main window, the scan target dialog with folders, the in-scan page during
# and after a scan, the export dialog, the statistics page, a message box, and the
# title-bar menu with its trust list and quarantine pages.
screens=(main scan-targets in-scan scan-done export statistics messagebox title-menu trust-list quarantine)
out="$top/docs/screenshots"
mkdir -p "$out"
# No version service: the pictures need no network.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
QZV_SERVICE_URL=none "$render" "$out" "${screens[@]}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
for screen in "${screens[@]}"; do
    [[ -s "$out/$screen.png" ]] || { echo "screenshots: $screen.png was not written" >&2; exit 1; }
    echo "$out/$screen.png"
done

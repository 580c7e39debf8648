#!/usr/bin/env bash
# Runs the in-scan page benchmark from a build directory (default: build-release at the top).
#   bash bench/ui/run.sh [build dir] [rounds]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-release}
if [[ ! -x "$build/bench/ui/bench_ui_scaninfo" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target bench_ui_scaninfo -j 2
fi
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/ui/bench_ui_scaninfo" "${2:-15}"

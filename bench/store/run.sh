#!/usr/bin/env bash
# Runs the results-store benchmark from a build directory (default: build-release at the top).
#   bash bench/store/run.sh [build dir] [rounds]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-release}
if [[ ! -x "$build/bench/store/bench_store_readall" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target bench_store_readall -j 2
fi
"$build/bench/store/bench_store_readall" "${2:-15}"

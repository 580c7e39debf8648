#!/usr/bin/env bash
# Builds qzv in release mode into build-release/ and runs every benchmark,
# printing each one's figures and ratios in one run.
#   bash bench/run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" --tests
cmake -S "$top" -B "$top/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-release" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
status=0
for script in "$top"/bench/*/run.sh; do
  [[ -f "$script" ]] || continue
  area=$(basename "$(dirname "$script")")
  echo
  echo "=== $area"
  bash "$script" "$top/build-release" || { echo "bench $area failed"; status=1; }
done
exit $status

#!/usr/bin/env bash
# Configures and builds qzv into build/ (application directory build/app).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
type=${QZV_BUILD_TYPE:-RelWithDebInfo}
# Warnings are errors in CI (and wherever QZV_WERROR=ON), never for a plain build: a newer
# compiler's new warning must not stop tools/run.sh.
werror=${QZV_WERROR:-$([[ ${CI:-} == true ]] && echo ON || echo OFF)}
if [[ ! -f build/CMakeCache.txt ]] || ! grep -q "CMAKE_BUILD_TYPE:STRING=$type\$" build/CMakeCache.txt ||
   ! grep -q "QZV_WERROR:BOOL=$werror\$" build/CMakeCache.txt; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQZV_WERROR="$werror" >/dev/null
fi
# moc keeps a timestamp per library and misses headers that a pull added to a
# globbed folder; without it moc re-checks every header (cheap: unchanged ones are skipped).
find build -path '*_autogen/timestamp' -delete
cmake --build build -j "$(nproc)"

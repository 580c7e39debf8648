#!/usr/bin/env bash
# Installs what qzv and its tests need, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" --tests
"$top/tools/build.sh"
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" "$@"

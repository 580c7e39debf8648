#!/usr/bin/env bash
# Detection rates of the engine on a folder of webshells, against Debian's
# yara with our own rule files alone (so the analysis step's gain shows), and
# the rows each mode leaves on four benign web applications.
#   bash bench/detect/run.sh <build dir> [corpus folder] [--missed]
# The corpus defaults to ../shared/corpus/webshells beside the checkout.
set -euo pipefail
build=$(cd "${1:?usage: run.sh <build dir> [corpus] [--missed]}" && pwd)
shift
top=$(cd "$(dirname "$0")/../.." && pwd)
corpus="$top/../shared/corpus/webshells"
extra=()
for arg in "$@"; do
  case "$arg" in
    --*) extra+=("$arg") ;;
    *) corpus="$arg" ;;
  esac
done
if [[ ! -d "$corpus" ]]; then
  echo "no corpus at $corpus: name a folder of webshells" >&2
  exit 1
fi
tool="$build/bench/results/results_tool"
[[ -x "$tool" ]] || { echo "no $tool: build the results_tool target first" >&2; exit 1; }
exec python3 "$top/bench/detect/detect.py" --zv "$build/app/zv" --results-tool "$tool" \
  --rules "$top/zv/rules" --corpus "$corpus" "${extra[@]}"

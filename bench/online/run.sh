#!/usr/bin/env bash
# bench/online/run.sh <build dir>: the online services' figures.
set -euo pipefail
"${1:?build dir}/bench/online/bench_online"

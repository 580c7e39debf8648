#!/usr/bin/env bash
# Installs everything qzv needs from Debian's packages. Idempotent: when every
# package is already there it does nothing, not even an index update.
#   tools/install-deps.sh          build and run dependencies
#   tools/install-deps.sh --tests  also what the tests drive
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Every subsystem may keep its own list: build*.txt and runtime*.txt always,
# tests*.txt only for the tests.
shopt -s nullglob
lists=("$here"/deps/build*.txt "$here"/deps/runtime*.txt)
[[ "${1-}" == --tests ]] && lists+=("$here"/deps/tests*.txt)
mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Runs a test program in a real X window on a virtual display of its own:
#   on_xvfb.sh <program> [arguments...]
set -u
work=$(mktemp -d)
source "$(dirname "$0")/../lib/private-xvfb.sh"
trap 'stop_private_xvfb; rm -rf "$work"' EXIT
start_private_xvfb "$work" 1024x768 || exit 1
"$@"

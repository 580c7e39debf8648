#!/usr/bin/env bash
# Runs a test program in a real X window on a virtual display of its own, with a
# session bus of its own (for the test file manager):
#   xvfb-session.sh <program> [arguments...]
set -u
work=$(mktemp -d)
source "$(dirname "$0")/private-xvfb.sh"
trap 'stop_private_xvfb; rm -rf "$work"' EXIT
start_private_xvfb "$work" 1024x768 || exit 1

dbus-run-session -- "$@"

#!/bin/sh
# Runs a test as an ordinary user: as root, file permissions stop nothing, so a
# deletion that fails on disk could not be shown. Unprivileged runs go as they are.
if [ "$(id -u)" = 0 ]; then
    exec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp "$@"
fi
exec "$@"

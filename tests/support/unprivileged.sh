#!/bin/sh
# Runs a test as an ordinary user where possible: as root, folder permissions
# stop no deletion. The test binary is the last argument; when an ordinary user
# cannot reach it (a checkout under /root), the test runs as it is and makes the
# file immutable instead.
for last; do :; done
if [ "$(id -u)" = 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$last" 2>/dev/null; then
    exec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp "$@"
fi
exec "$@"

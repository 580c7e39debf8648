#!/usr/bin/env bash
# The Debian package for real: it builds from the build folder, installs with apt, qzv
# starts from /opt/qzv on a virtual display as an ordinary user and keeps its settings in
# that user's data folder (the application directory is not theirs to write), and the
# package removes cleanly. Needs root, dpkg and apt; skipped (77) otherwise, and on a
# machine where a qzv package is installed already.
#   package_install.sh <source-dir> <build-dir>
set -u
source_dir=$1
build=$2
if [[ $(id -u) != 0 ]] || ! command -v dpkg-deb >/dev/null || ! command -v apt-get >/dev/null; then
    echo "SKIP: the package test needs root, dpkg and apt"
    exit 77
fi
if dpkg-query -W -f='${Status}' qzv 2>/dev/null | grep -q "ok installed"; then
    echo "SKIP: a qzv package is installed on this machine already"
    exit 77
fi

work=$(mktemp -d)
chmod 0755 "$work"
source "$source_dir/tests/support/private-xvfb.sh"
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    stop_private_xvfb
    if dpkg-query -W -f='${Status}' qzv 2>/dev/null | grep -q "ok installed"; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge qzv >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb=$(bash "$source_dir/tools/package.sh" --no-build "$build" 2>"$work/package.log" | tail -n1)
[[ -f "$deb" ]] || fail "no package was built: $(cat "$work/package.log")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt could not install $deb: $(cat "$work/apt.log")"
for file in /opt/qzv/qzv /opt/qzv/zv /opt/qzv/zv_report.so /usr/bin/qzv /usr/share/applications/qzv.desktop \
    /usr/share/icons/hicolor/48x48/apps/qzv.png; do
    [[ -e "$file" ]] || fail "$file is not installed"
done
[[ "$(/opt/qzv/zv version | head -n1)" != "" ]] || fail "the installed engine does not run"
# The engine draws its reports with the module installed beside it.
mkdir -p "$work/report"
(cd "$work/report" && /opt/qzv/zv scan "$work/report" >/dev/null 2>&1 &&
    QT_QPA_PLATFORM=offscreen /opt/qzv/zv report -t pdf -o report >/dev/null 2>&1) ||
    fail "the installed engine writes no report"
[[ -s "$work/report/report.pdf" ]] || fail "the installed engine wrote no report.pdf"

# An ordinary user with a home of their own starts qzv from the menu's command.
start_private_xvfb "$work" 1280x1024 || exit 1
home="$work/home"
mkdir -p "$home"
chown 65534:65534 "$home"
setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb QZV_SERVICE_URL=none PATH=/usr/bin:/bin \
    /usr/bin/qzv >"$work/qzv.log" 2>&1 &
pid=$!
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
for _ in $(seq 1 200); do
    (($(windows) >= 1)) && break
    kill -0 "$pid" 2>/dev/null || fail "qzv ended before showing its window: $(cat "$work/qzv.log")"
    sleep 0.1
done
(($(windows) == 1)) || fail "qzv showed no window: $(cat "$work/qzv.log")"
# The window has the keyboard: Space presses the scan-now button, Esc closes the dialog,
# which saves the folder list.
sleep 0.5
xdotool key space
for _ in $(seq 1 50); do
    (($(windows) == 2)) && break
    sleep 0.1
done
(($(windows) == 2)) || fail "Space did not open the scan target dialog"
sleep 0.3
xdotool key Escape
conf="$home/.local/share/qzv/qzv.conf"
for _ in $(seq 1 50); do
    [[ -f "$conf" ]] && break
    sleep 0.1
done
[[ -f "$conf" ]] || fail "no settings in the user's data folder: $(cat "$work/qzv.log")"
(($(windows) == 1)) || fail "Esc did not close the scan target dialog"
[[ ! -e /opt/qzv/qzv.conf ]] || fail "settings were written into /opt/qzv"
kill "$pid"
wait "$pid" 2>/dev/null
pid=""

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge qzv >"$work/apt.log" 2>&1 ||
    fail "apt could not remove qzv: $(cat "$work/apt.log")"
for file in /opt/qzv /usr/bin/qzv /usr/share/applications/qzv.desktop /usr/share/icons/hicolor/48x48/apps/qzv.png; do
    [[ ! -e "$file" && ! -L "$file" ]] || fail "$file is left after removal"
done
echo "ok: built, installed, started as an ordinary user, removed"

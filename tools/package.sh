#!/usr/bin/env bash
# Builds the Debian package qzv_<version>_<arch>.deb from a build folder:
#   tools/package.sh [--check] [--no-build] [build-dir]
# The package installs the application directory /opt/qzv (qzv and the engine zv side by
# side), /usr/bin/qzv, the desktop entry and the icon. --check also validates the desktop
# entry (desktop-file-validate) and the package (lintian, which must report no error).
# --no-build takes the programs as they are in the build folder. The package is written to
# <build-dir>/package/ and its path is printed last.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
check=0
build_first=1
build=""
for arg; do
    case "$arg" in
    --check) check=1 ;;
    --no-build) build_first=0 ;;
    -*) echo "usage: tools/package.sh [--check] [--no-build] [build-dir]" >&2; exit 2 ;;
    *) build=$arg ;;
    esac
done
build=$(cd "${build:-$root/build}" && pwd)

if ((build_first)); then
    cmake --build "$build" --target qzv zv qzv_images
fi
for program in "$build/app/qzv" "$build/app/zv" "$build/app/zv_report.so" "$build/tools/images/qzv_images"; do
    [[ -f "$program" ]] || { echo "package: $program is missing; build it first" >&2; exit 1; }
done

version=$(sed -n 's/^project(qzv VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
out="$build/package"
stage="$out/qzv"
rm -rf "$stage"
mkdir -p "$stage/DEBIAN" "$stage/opt/qzv" "$stage/usr/bin" "$stage/usr/share/applications" \
    "$stage/usr/share/doc/qzv" "$stage/usr/share/lintian/overrides"

# The application directory: the two programs, stripped of their debugging sections.
for program in qzv zv; do
    install -m 0755 "$build/app/$program" "$stage/opt/qzv/$program"
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/opt/qzv/$program"
done
# The engine's report module, which zv loads from its own folder for `zv report`.
install -m 0644 "$build/app/zv_report.so" "$stage/opt/qzv/zv_report.so"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/opt/qzv/zv_report.so"
# qzv finds its engine and its data from its own folder, which a link does not change.
ln -s /opt/qzv/qzv "$stage/usr/bin/qzv"

install -m 0644 "$here/package/qzv.desktop" "$stage/usr/share/applications/qzv.desktop"
# The icon theme's sizes, drawn by our picture generator (it needs no display).
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
for size in 16 32 48 64 128 256; do
    mkdir -p "$stage/usr/share/icons/hicolor/${size}x${size}/apps"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build/tools/images/qzv_images" --icon "$size" \
        "$stage/usr/share/icons/hicolor/${size}x${size}/apps/qzv.png"
    chmod 0644 "$stage/usr/share/icons/hicolor/${size}x${size}/apps/qzv.png"
done

install -m 0644 "$here/package/copyright" "$stage/usr/share/doc/qzv/copyright"
{
    echo "qzv ($version) unstable; urgency=medium"
    echo
    echo "  * Release $version of qzv and its engine zv."
    echo
    echo " -- qzv developers <qzv@example.org>  $(date -R -d "@$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)")"
} | gzip -9n >"$stage/usr/share/doc/qzv/changelog.gz"
chmod 0644 "$stage/usr/share/doc/qzv/changelog.gz"
# Software that is not part of Debian belongs in /opt; lintian expects only Debian's own.
echo "qzv: dir-or-file-in-opt" >"$stage/usr/share/lintian/overrides/qzv"
chmod 0644 "$stage/usr/share/lintian/overrides/qzv"

# The shared libraries the programs need, as Debian's packages name them, and what they
# load or draw with at run time: Qt's X11 platform plug-in, Qt's catalogue, the CJK font.
shlibs=$(
    cd "$out"
    rm -rf debian && mkdir -p debian
    printf 'Source: qzv\n\nPackage: qzv\nArchitecture: any\n' >debian/control
    dpkg-shlibdeps -O -e"$stage/opt/qzv/qzv" -e"$stage/opt/qzv/zv" -e"$stage/opt/qzv/zv_report.so" 2>/dev/null | sed -n 's/^shlibs:Depends=//p'
    rm -rf debian
)
[[ -n "$shlibs" ]] || { echo "package: dpkg-shlibdeps found no libraries" >&2; exit 1; }
depends="$shlibs, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei"

size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
    "$here/package/control.in" >"$stage/DEBIAN/control"
(cd "$stage" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 0755 {} +

deb="$out/qzv_${version}_${arch}.deb"
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
rm -rf "$stage"

if ((check)); then
    desktop-file-validate "$here/package/qzv.desktop"
    # Errors fail the check; warnings and notes are printed for the reader.
    lintian --fail-on error --suppress-tags hardening-no-fortify-functions "$deb"
fi
echo "$deb"

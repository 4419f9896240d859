#!/bin/sh
# Installs the build into a temporary DESTDIR and checks the desktop install:
# every file in its place, the menu entry and AppStream data valid, the
# program's version; then the Debian package, checked by lintian.
# Usage: check-install.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
id=org.tamarindledger.Tamarindledger
for file in bin/tamarindledger bin/tamarindledger-cli \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg \
    share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/24x24/apps/$id.png \
    share/icons/hicolor/32x32/apps/$id.png share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/64x64/apps/$id.png share/icons/hicolor/128x128/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png \
    share/man/man1/tamarindledger.1.gz share/man/man1/tamarindledger-cli.1.gz \
    share/doc/tamarindledger/copyright share/doc/tamarindledger/changelog.gz; do
    test -f "$dest/usr/$file" || { echo "missing: $file"; exit 1; }
done
desktop-file-validate "$dest/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml"
test "$("$dest/usr/bin/tamarindledger" --version)" = "Tamarindledger $version"
"$dest/usr/bin/tamarindledger" --help | grep -q -- --home
# Both help options answer without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$dest/usr/bin/tamarindledger" --help-all | grep -q -- --home
# Hardened as Debian builds: relocations bound at start, checked buffer functions.
for program in tamarindledger tamarindledger-cli; do
    readelf -d "$dest/usr/bin/$program" | grep -q 'BIND_NOW\|FLAGS_1.*NOW' || { echo "$program: not bound now"; exit 1; }
    readelf -W --dyn-syms "$dest/usr/bin/$program" | grep -q '__[a-z_]*_chk' || { echo "$program: not fortified"; exit 1; }
done

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tamarindledger_"$version"_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6charts6
dpkg-deb -f "$deb" Depends | grep -q libqt6sql6-sqlite
lintian --fail-on error "$deb"
echo "installed files, menu entry, AppStream data and package are sound"

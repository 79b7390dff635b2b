#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what a desktop needs of it, then builds the
# Debian package and checks its name, dependencies and contents.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

id=io.qarnis.Qarnis
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in qarnis qarnis-demo-tips-server qarnis-demo-feed-server; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program missing"
done
"$prefix/bin/qarnis-demo-tips-server" --help | grep -q -- '--port' || fail "the installed demo tips server does not run"

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Exec=qarnis' "$desktop" || fail "desktop entry does not start bin/qarnis"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry names another icon"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metadata launches another entry"
grep -q '<release version="1.005"' "$metainfo" || fail "metadata has another version"

icons=$prefix/share/icons/hicolor
[ -s "$icons/scalable/apps/$id.svg" ] || fail "scalable icon missing"
for size in 16 22 24 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/$id.png
  [ -s "$png" ] || fail "icon ${size}x${size} missing"
  file -b "$png" | grep -q "PNG image data, $size x $size," || fail "icon ${size}x${size}: $(file -b "$png")"
done

grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "metadata names another licence"
grep -qx 'License: GPL-3.0-or-later' "$prefix/share/doc/qarnis/copyright" || fail "copyright file"

man=$prefix/share/man/man1/qarnis.1.gz
gzip -t "$man" || fail "man page is not gzip"
zcat "$man" | grep -q '^\.TH QARNIS 1' || fail "man page header"

# The package: its file name, what it depends on beside the libraries, and that it holds the same tree.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >/dev/null)
arch=$(dpkg --print-architecture)
deb=$work/pkg/qarnis_1.005_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/pkg")"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-wqy-microhei qt6-wayland qt6-translations-l10n libqt6widgets6 libqt6dbus6 libqt6charts6 libcurl4 \
  libc6; do
  [[ ", $depends," == *", $dep"[\ ,]* ]] || fail "package does not depend on $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = qarnis ] || fail "package name"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/qarnis ./usr/bin/qarnis-demo-tips-server ./usr/bin/qarnis-demo-feed-server \
  ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/man/man1/qarnis.1.gz ./usr/share/doc/qarnis/copyright; do
  grep -qx "$path" <<<"$contents" || fail "package lacks $path"
done
echo "installed tree and package checked"

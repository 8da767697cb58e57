#!/bin/sh
# CPack's Debian package of this build: its control fields, dependencies from dpkg-shlibdeps,
# the tree below /usr with compressed manual pages, and a menu entry that names the launcher
# where the package puts it.
# Usage: debian_package.sh CPACK BUILD_DIR ID VERSION
set -u
cpack=$1 build=$2 id=$3 version=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1 ||
  { cat "$scratch/log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
[ "$(basename "$deb")" = "quimbarone_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quimbarone ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
field Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' || fail "Maintainer: $(field Maintainer)"
for library in libc6 libsdl2-2.0-0 libxmp4 libpng16-16 libasound2 libstdc++6; do
  field Depends | tr ',' '\n' | grep -q "^ *$library " || fail "Depends lacks $library: $(field Depends)"
done

sort >"$scratch/expected" <<LIST
./usr/bin/quimbarone
./usr/bin/quimbarone-capture
./usr/libexec/quimbarone/quimbarone-launch
./usr/share/applications/$id.desktop
./usr/share/doc/quimbarone/README.md
./usr/share/doc/quimbarone/assets/README.md
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/man/man1/quimbarone-capture.1.gz
./usr/share/man/man6/quimbarone.6.gz
./usr/share/metainfo/$id.metainfo.xml
LIST
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$scratch/packaged"
diff -u "$scratch/expected" "$scratch/packaged" || fail "the package holds other files"

mkdir "$scratch/root"
dpkg-deb -x "$deb" "$scratch/root"
exec_line=$(grep '^Exec=' "$scratch/root/usr/share/applications/$id.desktop")
[ "$exec_line" = 'Exec="/usr/libexec/quimbarone/quimbarone-launch"' ] ||
  fail "the menu entry starts $exec_line"
gzip -t "$scratch/root/usr/share/man/man6/quimbarone.6.gz" || fail "quimbarone.6.gz is no gzip file"

[ "$failures" -eq 0 ]

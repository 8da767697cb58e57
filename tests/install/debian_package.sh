#!/bin/sh
# CPack's Debian package of a release build: its control fields, dependencies from
# dpkg-shlibdeps, the tree below /usr with the demo in /usr/games, compressed manual pages and
# changelog, a copyright file, a menu entry and a launcher that name the programs where the
# package puts them, and nothing that lintian warns of. ARCH, the Debian architecture the build
# is for, is this machine's unless given.
# Usage: debian_package.sh CPACK RELEASE_BUILD_DIR ID VERSION [ARCH]
set -u
cpack=$1 build=$2 id=$3 version=$4 arch=${5:-$(dpkg --print-architecture)}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" 2>/dev/null ||
  { echo "FAIL: $build is no release build (make test makes it)"; exit 1; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1 ||
  { cat "$scratch/log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
[ "$(basename "$deb")" = "quimbarone_${version}_$arch.deb" ] ||
  fail "the package is named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quimbarone ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
field Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' || fail "Maintainer: $(field Maintainer)"
for library in libc6 libsdl2-2.0-0 libxmp4 libpng16-16 libasound2 libstdc++6; do
  field Depends | tr ',' '\n' | grep -q "^ *$library " || fail "Depends lacks $library: $(field Depends)"
done

sort >"$scratch/expected" <<LIST
./usr/bin/quimbarone-capture
./usr/games/quimbarone
./usr/libexec/quimbarone/quimbarone-launch
./usr/share/applications/$id.desktop
./usr/share/doc/quimbarone/README.md
./usr/share/doc/quimbarone/assets/README.md
./usr/share/doc/quimbarone/changelog.gz
./usr/share/doc/quimbarone/copyright
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/lintian/overrides/quimbarone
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
grep -qx "program='/usr/games/quimbarone'" "$scratch/root/usr/libexec/quimbarone/quimbarone-launch" ||
  fail "the launcher starts $(grep '^program=' "$scratch/root/usr/libexec/quimbarone/quimbarone-launch")"
gzip -t "$scratch/root/usr/share/man/man6/quimbarone.6.gz" || fail "quimbarone.6.gz is no gzip file"

doc=$scratch/root/usr/share/doc/quimbarone
gzip -dc "$doc/changelog.gz" >"$scratch/changelog" || fail "changelog.gz is no gzip file"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's newest release is not $version: $(head -n 1 "$scratch/changelog")"
for licence in MIT Bitstream-Vera OFL-1.1 CC0-1.0; do
  grep -qx "License: $licence" "$doc/copyright" || fail "the copyright file lacks the $licence licence"
done

# lintian says "running with root privileges is not recommended" as root; that is no finding.
lintian -I --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1
if grep -Ev '^(I|N|O|P|X): |^running with root privileges' "$scratch/lintian" ||
  grep -E 'hardening-|binary-has-unneeded-section' "$scratch/lintian"; then
  fail "lintian finds the above"
fi

[ "$failures" -eq 0 ]

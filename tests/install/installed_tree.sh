#!/bin/sh
# The tree that cmake --install made in PREFIX holds exactly the expected files, its menu entry
# starts the installed launcher and the launcher the installed demo, its icons have their sizes,
# and the installed capture tool runs.
# Usage: installed_tree.sh PREFIX ID
set -u
prefix=$1 id=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

sort >"$scratch/expected" <<LIST
bin/quimbarone
bin/quimbarone-capture
libexec/quimbarone/quimbarone-launch
share/applications/$id.desktop
share/doc/quimbarone/README.md
share/doc/quimbarone/assets/README.md
share/doc/quimbarone/copyright
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/man/man1/quimbarone-capture.1
share/man/man6/quimbarone.6
share/metainfo/$id.metainfo.xml
LIST
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/installed"
diff -u "$scratch/expected" "$scratch/installed" || fail "the installed files are not the expected ones"
rm "$scratch/expected" "$scratch/installed"

for program in bin/quimbarone bin/quimbarone-capture libexec/quimbarone/quimbarone-launch; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done

exec_line=$(grep '^Exec=' "$prefix/share/applications/$id.desktop")
[ "$exec_line" = "Exec=\"$prefix/libexec/quimbarone/quimbarone-launch\"" ] ||
  fail "the menu entry does not start the installed launcher: $exec_line"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the menu entry's icon is not $id"
grep -qx "program='$prefix/bin/quimbarone'" "$prefix/libexec/quimbarone/quimbarone-launch" ||
  fail "the launcher starts $(grep '^program=' "$prefix/libexec/quimbarone/quimbarone-launch")"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$dimensions" = "${size}x$size" ] || fail "$icon is $dimensions"
done

grep -q "Bitstream Vera Fonts license" "$prefix/share/doc/quimbarone/assets/README.md" &&
  grep -q "SIL OPEN FONT LICENSE Version 1.1" "$prefix/share/doc/quimbarone/assets/README.md" ||
  fail "the asset licences are not in the documentation"

# A capture without frames, from a writable directory: the timeline, the music, nothing else.
mkdir "$scratch/run"
(cd "$scratch/run" && timeout 120 "$prefix/bin/quimbarone-capture" --no-frames out >out.txt 2>err.txt)
status=$?
[ "$status" -eq 0 ] || fail "the installed capture tool exits $status: $(cat "$scratch/run/err.txt")"
tail -n 1 "$scratch/run/out/timeline.tsv" 2>/dev/null | grep -q 'exit 0$' ||
  fail "the capture's timeline does not end with exit 0"
[ -s "$scratch/run/out/audio.wav" ] || fail "the capture wrote no audio.wav"
left=$(cd "$scratch/run" && ls -A | tr '\n' ' ')
[ "$left" = "err.txt out out.txt " ] || fail "the capture's directory holds: $left"
left=$(cd "$scratch/run/out" && ls -A | tr '\n' ' ')
[ "$left" = "audio.wav timeline.tsv " ] || fail "OUTDIR holds: $left"

[ "$failures" -eq 0 ]

#!/bin/sh
# Both installed programs answer --version at once, with the newest release in the metainfo.
# Usage: versions.sh PREFIX METAINFO
set -u
prefix=$1 metainfo=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
for program in quimbarone quimbarone-capture; do
  version=$(cd "$scratch" && SDL_VIDEODRIVER=none SDL_AUDIODRIVER=none \
    timeout 10 "$prefix/bin/$program" --version 2>"$scratch/err")
  status=$?
  [ "$status" -eq 0 ] || fail "$program --version exits $status: $(cat "$scratch/err")"
  case $version in
    *"$release"*) ;;
    *) fail "$program --version says '$version', the metainfo's newest release is $release" ;;
  esac
done
ls -A "$scratch" | grep -vqx err && fail "--version left files: $(ls -A "$scratch")"

[ "$failures" -eq 0 ]

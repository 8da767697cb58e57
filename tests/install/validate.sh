#!/bin/sh
# Runs the Debian validators on installed files; any error or warning fails.
# Usage: validate.sh desktop FILE | metainfo PREFIX ID | man PAGE...
set -u
kind=$1
shift
case $kind in
  desktop)
    # desktop-file-validate exits 0 on warnings and hints, so its output must be empty too.
    out=$(desktop-file-validate "$1" 2>&1) && [ -z "$out" ] || { echo "$out"; exit 1; }
    ;;
  metainfo)
    # The tree check also finds the metainfo's desktop entry.
    appstreamcli validate --no-net --explain "$1/share/metainfo/$2.metainfo.xml" &&
      appstreamcli validate-tree --no-net --explain "$1"
    ;;
  man)
    status=0
    for page in "$@"; do
      mandoc -T lint "$page" || status=1
      # man reports groff's warnings on stderr and still exits 0.
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || { echo "$page: $warnings"; status=1; }
    done
    exit $status
    ;;
  *)
    echo "usage: $0 desktop FILE | metainfo PREFIX ID | man PAGE..." >&2
    exit 2
    ;;
esac

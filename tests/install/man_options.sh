#!/bin/sh
# The options a program's --help lists are exactly those in its man page's OPTIONS section, and
# the keys under its "Keys:" (if any) those in the page's KEYS section.
# Usage: man_options.sh PROGRAM PAGE
set -u
program=$1 page=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

# The option words of a list: in each line, the part before the description (which starts after
# two spaces), its words that begin with a dash, without any =VALUE.
option_words() {
  sed -e 's/^ *//' -e 's/  .*//' | tr ', ' '\n\n' | sed -n 's/=.*//; /^-/p' | sort -u
}

# The help's usage line counts too, for bare "--" in "[-- ARGS]".
(cd "$scratch" && SDL_VIDEODRIVER=none SDL_AUDIODRIVER=none timeout 10 "$program" --help \
  >help 2>err)
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: $program --help exits $status: $(cat "$scratch/err")"; exit 1; }
{
  grep -E '^[[:space:]]+-' "$scratch/help" | option_words
  grep -iE '^usage:' "$scratch/help" | tr -d '[]' | tr ' ' '\n' | grep -E '^-' | sed 's/=.*//'
} | sort -u >"$scratch/help-options"

# The rendered page's tags under OPTIONS sit at the first indent, 7 columns.
LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null |
  awk '/^[A-Z]/ { section = $0; next } section == "OPTIONS" && /^       -/' |
  option_words >"$scratch/man-options"

if ! diff "$scratch/help-options" "$scratch/man-options" >"$scratch/diff"; then
  echo "FAIL: the options of $program --help (<) and of $page (>) differ:"
  grep '^[<>]' "$scratch/diff"
  exit 1
fi

# The keys: each list line's names, before the description, split at ", ".
grep -q '^Keys:$' "$scratch/help" || exit 0
sed -n '/^Keys:$/,/^[^ ]/p' "$scratch/help" | grep -E '^  [^ ]' | sed -e 's/^  //' -e 's/  .*//' |
  sed 's/, /\n/g' | sort -u >"$scratch/help-keys"
# The page's tags sit at the first indent, alone or before two spaces; a line of prose there
# ends with a full stop.
LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null |
  awk '/^[A-Z]/ { section = $0; next } section == "KEYS" && /^       [^ ]/' |
  sed -e 's/^       //' | grep -v '^[^ ]*\( [^ ]\+\)*\.$' | sed 's/  .*//' | sed 's/, /\n/g' |
  sort -u >"$scratch/man-keys"
[ -s "$scratch/help-keys" ] || { echo "FAIL: no keys under Keys: in $program --help"; exit 1; }
if ! diff "$scratch/help-keys" "$scratch/man-keys" >"$scratch/diff"; then
  echo "FAIL: the keys of $program --help (<) and of $page (>) differ:"
  grep '^[<>]' "$scratch/diff"
  exit 1
fi

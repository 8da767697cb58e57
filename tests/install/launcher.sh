#!/bin/sh
# The menu launcher runs the demo in a fresh private directory (below $XDG_RUNTIME_DIR where it
# is set, else below the temporary directory), passes its arguments and its exit status through,
# passes a SIGTERM on, and removes the directory afterwards, however the demo ends. A "$$$" in
# the user's home is never touched. The demo is a stand-in that reports where it ran.
# Usage: launcher.sh LAUNCHER
set -u
launcher=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/prefix/bin" "$scratch/prefix/libexec/quimbarone" "$scratch/home" \
  "$scratch/runtime" "$scratch/tmp"
cp "$launcher" "$scratch/prefix/libexec/quimbarone/"
launch=$scratch/prefix/libexec/quimbarone/$(basename "$launcher")
cat >"$scratch/prefix/bin/quimbarone" <<'STUB'
#!/bin/sh
pwd >"$REPORT"
echo "$*" >>"$REPORT"
echo module >'$$$'
if [ "$1" = wait ]; then
  trap 'exit 143' TERM
  echo started >>"$REPORT"
  n=0
  while [ $n -lt 200 ]; do sleep 0.05; n=$((n + 1)); done
  exit 0
fi
exit "$1"
STUB
chmod +x "$scratch/prefix/bin/quimbarone"
echo mine >"$scratch/home/\$\$\$"

# Runs the launcher from the home folder, named by the path given first; prints its status.
run() {
  path=$1
  shift
  (cd "$scratch/home" && env HOME="$scratch/home" TMPDIR="$scratch/tmp" REPORT="$scratch/report" \
    "$@" "$path" 7 two words)
  echo $?
}

for case in runtime tmp; do
  rm -f "$scratch/report"
  if [ $case = runtime ]; then
    status=$(run "$launch" env XDG_RUNTIME_DIR="$scratch/runtime")
  else
    # Named by a relative path, as a shell may start it.
    status=$(run "../prefix/libexec/quimbarone/$(basename "$launch")" env -u XDG_RUNTIME_DIR)
  fi
  [ "$status" = 7 ] || fail "$case: the launcher exits $status, the demo 7"
  ran=$(head -n 1 "$scratch/report")
  case $ran in
    "$scratch/$case"/?*) ;;
    *) fail "$case: the demo ran in $ran" ;;
  esac
  [ "$(sed -n 2p "$scratch/report")" = "7 two words" ] || fail "$case: arguments $(sed -n 2p "$scratch/report")"
  [ -z "$(ls -A "$scratch/$case")" ] || fail "$case: left behind $(ls -A "$scratch/$case")"
done

# SIGTERM to the launcher reaches the demo, and the directory still goes.
rm "$scratch/report"
(cd "$scratch/home" && exec env XDG_RUNTIME_DIR="$scratch/runtime" REPORT="$scratch/report" \
  "$launch" wait) &
pid=$!
tries=0
until grep -qx started "$scratch/report" 2>/dev/null || [ $tries -ge 100 ]; do
  sleep 0.05
  tries=$((tries + 1))
done
kill -s TERM $pid
wait $pid
status=$?
[ "$status" = 143 ] || fail "after SIGTERM the launcher exits $status"
[ -z "$(ls -A "$scratch/runtime")" ] || fail "after SIGTERM left behind $(ls -A "$scratch/runtime")"

[ "$(cat "$scratch/home/\$\$\$")" = mine ] || fail "the home folder's \$\$\$ was touched"
[ "$(ls -A "$scratch/home")" = "\$\$\$" ] || fail "the home folder holds $(ls -A "$scratch/home")"
[ "$failures" -eq 0 ]

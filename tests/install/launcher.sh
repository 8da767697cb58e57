#!/bin/sh
# The menu launcher starts the installed demo in a fresh private directory (below
# $XDG_RUNTIME_DIR where it is set, else below the temporary directory, a relative one too),
# passes its arguments and its exit status through, passes SIGTERM, SIGINT and SIGQUIT on (to it
# alone or to its process group, as a terminal's Ctrl+C does) with the demo taking them as the
# launcher got them, and removes the directory afterwards, however the demo ends. A "$$$" in the
# user's home is never touched. The demo is a stand-in that reports where it ran.
# Usage: launcher.sh LAUNCHER PROGRAM   (PROGRAM: the demo's path, which the launcher names)
set -u
launcher=$1 program=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/libexec" "$scratch/home" "$scratch/runtime" "$scratch/tmp"
grep -qx "program='$program'" "$launcher" ||
  { echo "FAIL: the launcher starts $(grep '^program=' "$launcher"), not $program"; exit 1; }
launch=$scratch/libexec/$(basename "$launcher")
sed "s|^program=.*|program='$scratch/bin/quimbarone'|" "$launcher" >"$launch"
chmod +x "$launch"
# The stand-in ends on a signal with 128 + its number, as the demo does, unless it started with
# the signal ignored: a shell cannot trap a signal ignored on entry, and the demo keeps such an
# ignore. It reports its ignored signals (the mask of /proc/PID/status).
cat >"$scratch/bin/quimbarone" <<'STUB'
#!/bin/sh
pwd >"$REPORT"
echo "$*" >>"$REPORT"
echo module >'$$$'
if [ "$1" = wait ]; then
  trap 'exit 130' INT
  trap 'exit 131' QUIT
  trap 'exit 143' TERM
  sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$$/status" >>"$REPORT"
  echo started >>"$REPORT"
  n=0
  while [ $n -lt 200 ]; do sleep 0.05; n=$((n + 1)); done
  exit 0
fi
exit "$1"
STUB
chmod +x "$scratch/bin/quimbarone"
echo mine >"$scratch/home/\$\$\$"

# Runs the launcher from the home folder, named by the path given first; prints its status.
run() {
  path=$1
  shift
  (cd "$scratch/home" && env HOME="$scratch/home" TMPDIR="$scratch/tmp" REPORT="$scratch/report" \
    "$@" "$path" 7 two words)
  echo $?
}

for case in runtime tmp relative-tmp; do
  rm -f "$scratch/report"
  parent=$scratch/tmp
  case $case in
    runtime)
      parent=$scratch/runtime
      status=$(run "$launch" env XDG_RUNTIME_DIR="$scratch/runtime")
      ;;
    tmp)
      # Named by a relative path, as a shell may start it.
      status=$(run "../libexec/$(basename "$launch")" env -u XDG_RUNTIME_DIR)
      ;;
    relative-tmp) status=$(run "$launch" env -u XDG_RUNTIME_DIR TMPDIR=../tmp) ;;
  esac
  [ "$status" = 7 ] || fail "$case: the launcher exits $status, the demo 7"
  ran=$(head -n 1 "$scratch/report")
  case $ran in
    "$parent"/?*) ;;
    *) fail "$case: the demo ran in $ran" ;;
  esac
  [ "$(sed -n 2p "$scratch/report")" = "7 two words" ] || fail "$case: arguments $(sed -n 2p "$scratch/report")"
  [ -z "$(ls -A "$parent")" ] || fail "$case: left behind $(ls -A "$parent")"
done

# Starts the launcher in the background as START says (a shell's background job would get SIGINT
# and SIGQUIT ignored: START gives them back where a case wants them), waits until the demo has
# started, sends SIGNAL to TARGET (launcher, or group for its process group) and prints the
# launcher's status and the demo's ignored signals (the mask's last digit holds signals 1 to 4).
signal_run() {
  target=$1 signal=$2
  shift 2
  rm -f "$scratch/report"
  (cd "$scratch/home" && exec env XDG_RUNTIME_DIR="$scratch/runtime" REPORT="$scratch/report" \
    "$@" "$launch" wait) &
  pid=$!
  tries=0
  until grep -qx started "$scratch/report" 2>/dev/null || [ $tries -ge 100 ]; do
    sleep 0.05
    tries=$((tries + 1))
  done
  if [ "$target" = group ]; then kill -s "$signal" -- "-$pid"; else kill -s "$signal" "$pid"; fi
  wait $pid
  echo "$? $(sed -n 3p "$scratch/report" | tail -c 2)"
}

# Expects the launcher's status and the demo's ignored signals from a signal_run.
expect() {
  expected=$1
  shift
  result=$(signal_run "$@")
  [ "$result" = "$expected" ] ||
    fail "$*: status and ignored signals are $result, not $expected"
  [ -z "$(ls -A "$scratch/runtime")" ] || fail "$*: left behind $(ls -A "$scratch/runtime")"
}
expect "143 0" launcher TERM env --default-signal=INT,QUIT
expect "130 0" launcher INT env --default-signal=INT,QUIT
expect "131 0" launcher QUIT env --default-signal=INT,QUIT
expect "130 0" group INT env --default-signal=INT,QUIT setsid
# What the launcher got ignored, the demo gets ignored.
expect "143 6" launcher TERM env
expect "143 2" launcher TERM env --default-signal=QUIT --ignore-signal=INT

[ "$(cat "$scratch/home/\$\$\$")" = mine ] || fail "the home folder's \$\$\$ was touched"
[ "$(ls -A "$scratch/home")" = "\$\$\$" ] || fail "the home folder holds $(ls -A "$scratch/home")"
[ "$failures" -eq 0 ]

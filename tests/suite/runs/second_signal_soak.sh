#!/bin/sh
# Run by hand: both suites, against a tool that hangs, ended again and again
# by two signals, as `timeout -s INT` sends them (to the suite, then to its
# group) and as two quick ones of different kinds (SIGTERM, SIGHUP) sent
# back to back at a moment after the suite's first line. After each run no
# directory may be left in its TMPDIR, the `interrupted by` line must have
# been printed and no process the tool started may live on.
#
#   tests/suite/runs/second_signal_soak.sh [BIN_DIR [RUNS]]
#
# BIN_DIR is the build's bin (default build/bin), RUNS the runs of each kind
# (default 100). The two suites take turns. It prints one line a kind,
# "timeout -s INT: 100 runs, 0 left a directory, 0 without the line, 0 left
# a process, 0 did not end", and exits 1 when any count but the runs is not 0.
set -u
bin=${1:-build/bin}
runs=${2:-100}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One run: $1 the kind, $2 its number. Prints the faults it found, one a word.
one_run() {
  kind=$1 number=$2
  dir=$scratch/run
  rm -rf "$dir" && mkdir -p "$dir/tmp"
  suite=version_changelog
  [ $((number % 2)) -eq 1 ] && suite=version_changelog_robustness
  set -- env TMPDIR="$dir/tmp" VESK_EXE="$bin/vc_hostile_tool" VC_HOSTILE_MODE=hang \
    VC_HOSTILE_PIDS="$dir/pids" VESK_SUITE_TIMEOUT=600 VESK_ROBUSTNESS_MEMORY= \
    "$bin/$suite" --test-threads 4
  if [ "$kind" = timeout ]; then
    # From half a second to a second and a half: past the suite's start-up
    # (a signal before it catches any ends it by default, with nothing made).
    delay=$(awk -v n="$number" 'BEGIN { printf "%.2f", 0.5 + (n * 37 % 100) / 100 }')
    timeout -k 30 -s INT "$delay" "$@" >"$dir/out" 2>&1
  else
    "$@" >"$dir/out" 2>&1 &
    pid=$!
    tries=0
    until grep -q '^running' "$dir/out" 2>/dev/null || [ $tries -ge 3000 ]; do
      sleep 0.01
      tries=$((tries + 1))
    done
    sleep "0.0$((number * 3 % 40 / 10))$((number * 3 % 10))"
    kill -TERM "$pid"
    kill -HUP "$pid"
    tries=0
    while kill -0 "$pid" 2>/dev/null && [ $tries -lt 3000 ]; do
      sleep 0.01
      tries=$((tries + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo hung
      kill -KILL "$pid"
    fi
    wait "$pid" 2>/dev/null
  fi
  [ -z "$(ls -A "$dir/tmp")" ] || echo directory
  grep -q 'interrupted by SIG' "$dir/out" || echo line
  if [ -f "$dir/pids" ]; then
    for tool_pid in $(cat "$dir/pids"); do
      state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$tool_pid/stat" 2>/dev/null)
      if [ -n "$state" ] && [ "$state" != Z ]; then
        echo process
        kill -KILL "$tool_pid"
      fi
    done
  fi
  # A run ended before its first line reached the file is shown once.
  if [ -n "$(ls -A "$dir/tmp")" ] || ! grep -q 'interrupted by SIG' "$dir/out"; then
    echo "  $kind run $number ($suite):" >&2
    ls -A "$dir/tmp" | sed 's/^/    left: /' >&2
    tail -n 5 "$dir/out" | sed 's/^/    | /' >&2
  fi
}

status=0
for kind in timeout two_signals; do
  left=0 no_line=0 alive=0 hung=0
  i=0
  while [ $i -lt "$runs" ]; do
    faults=$(one_run "$kind" "$i")
    case $faults in *directory*) left=$((left + 1)) ;; esac
    case $faults in *line*) no_line=$((no_line + 1)) ;; esac
    case $faults in *process*) alive=$((alive + 1)) ;; esac
    case $faults in *hung*) hung=$((hung + 1)) ;; esac
    i=$((i + 1))
  done
  label="timeout -s INT"
  [ "$kind" = two_signals ] && label="SIGTERM and SIGHUP back to back"
  echo "$label: $runs runs, $left left a directory, $no_line without the line, $alive left a process, $hung did not end"
  [ $((left + no_line + alive + hung)) -eq 0 ] || status=1
done
exit $status

#!/usr/bin/env bash
# run_octave (scripts/octave_run.sh), as the user's scripts run Octave: the
# exit line of Octave 7.3 is dropped from the error output, and nothing else;
# standard output and Octave's exit status are kept.
#
#   octave_exit_line_check.sh ROOT OCTAVE
set -euo pipefail
root=$1
export OCTAVE=$2
source "$root/scripts/octave_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
line='error: ignoring const execution_exception& while preparing to exit'
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME CODE: Octave evaluates CODE; NAME.out, NAME.err, NAME.status.
run() {
  local status=0
  run_octave --no-gui --no-window-system --norc --quiet --eval "$2" \
    >"$work/$1.out" 2>"$work/$1.err" || status=$?
  echo "$status" >"$work/$1.status"
}

run clean 'disp(42)'
[ "$(cat "$work/clean.status")" = 0 ] || fail "a clean run returns $(cat "$work/clean.status")"
[ "$(cat "$work/clean.out")" = 42 ] || fail "a clean run's output: $(cat "$work/clean.out")"
if grep -qxF "$line" "$work/clean.err"; then fail "the exit line is still there"; fi

run status 'exit(3)'
[ "$(cat "$work/status.status")" = 3 ] || fail "exit(3) returns $(cat "$work/status.status")"

run error "error('voral:test', 'a real error')"
[ "$(cat "$work/error.status")" = 1 ] || fail "an error returns $(cat "$work/error.status")"
grep -qxF 'error: a real error' "$work/error.err" || fail "an error message is lost"

# Lines that only hold the text, and the line itself on standard output, stay.
run similar "fputs(stderr, [\"x \" \"$line\" \"\\n\" \"$line.\" \"\\n\"]); disp(\"$line\")"
grep -qxF "x $line" "$work/similar.err" || fail "a longer line on the error output is dropped"
grep -qxF "$line." "$work/similar.err" || fail "a line with more at its end is dropped"
grep -qxF "$line" "$work/similar.out" || fail "the line on standard output is dropped"

if [ $failures -ne 0 ]; then
  exit 1
fi
echo "run_octave drops the exit line only and keeps the exit status"

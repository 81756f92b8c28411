# Sourced by the scripts that run Octave for a user. run_octave runs Octave
# with its arguments and passes its output through unchanged but for one
# line: Octave 7.3 ends every run, a clean one too, with
#   error: ignoring const execution_exception& while preparing to exit
# on its standard error (an Octave bug), which reads as a failure. That exact
# line, and only it, is dropped; Octave's exit status is returned.
# OCTAVE names the program (default: octave).

voral_octave_exit_line='error: ignoring const execution_exception& while preparing to exit'

run_octave() {
  local status
  {
    "${OCTAVE:-octave}" "$@" 2>&1 1>&3 3>&- |
      { grep --line-buffered -vxF "$voral_octave_exit_line" || true; } >&2
    status=${PIPESTATUS[0]}
  } 3>&1
  return "$status"
}

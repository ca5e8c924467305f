# Sourced by the scripts that need a display: start_xvfb starts a virtual X
# server of their own and exports DISPLAY; the server stops when the script
# exits. -displayfd makes it pick a free display number and report it, so
# other X servers on the machine never collide; -noreset keeps it up
# between programs (by default it resets whenever its last client leaves
# and refuses the next one's connection while it does; ZOLT_XVFB_RESET=1
# starts it so, as xvfb-run does, to check that what runs under it copes).
# Extra files to remove at exit may be passed.
start_xvfb() {
  local displayfile
  displayfile=$(mktemp)
  local reset=-noreset
  [ "${ZOLT_XVFB_RESET:-0}" = 1 ] && reset=
  # shellcheck disable=SC2086  # no option at all when it resets
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp $reset 3>"$displayfile" &
  xvfb_pid=$!
  # shellcheck disable=SC2064  # the names are fixed now
  trap "kill $xvfb_pid 2>/dev/null || true; rm -f '$displayfile' $*" EXIT
  for _ in $(seq 1 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  [ -s "$displayfile" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
}

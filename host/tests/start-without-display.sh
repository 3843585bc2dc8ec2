#!/usr/bin/env bash
# Starts the program with no display: it must write the start-up failure to standard error and
# end with status 101, without a window.
program=$1
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null)
status=$?
echo "status: $status"
echo "standard error: $errors"
[ "$status" -eq 101 ] || { echo "expected status 101"; exit 1; }
case "$errors" in
  "error while running ACH Quorvelle: "*) ;;
  *) echo "expected the start-up failure message"; exit 1 ;;
esac

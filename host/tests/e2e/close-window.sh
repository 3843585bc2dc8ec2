#!/usr/bin/env bash
# Closes the window as the window manager's close button does. Without unsaved work the program
# ends with status 0; once the page guards unsaved work (the probe page does after a mouse press), its
# beforeunload confirmation holds the window open.
#   close-window.sh <program> <window_action tool>
# Every step waits for what it needs (the window, a file the probe page saves, the program's end)
# up to a generous limit, so a loaded machine makes it slower, not wrong.
set -u
program=$1
act=$2
title="ACH Quorvelle"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
# The clicks are sent as core X events, which GTK reads only when told to.
export GDK_CORE_DEVICE_EVENTS=1
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

cd "$home" || exit 1

# within <seconds> <command...>: whether the command succeeds within that time, tried every 0.1 s.
within() {
  local end=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
saved() { [ -f "$1" ]; }
fail() {
  echo "not ok - $1"
  cat "$home/stderr"
  ended || kill "$pid"
  exit 1
}

start() {
  rm -f probe-*.txt
  "$program" 2>"$home/stderr" &
  pid=$!
  within 60 "$act" "$title" find || fail "the window did not appear"
  # The probe page saves this file once its listeners are in place.
  within 60 saved probe-ready.txt || fail "the page did not get ready"
}

start
"$act" "$title" close
within 60 ended || fail "the window without unsaved work did not close"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "closing ended with status $status"
echo "ok - closing the window ends the program with status 0"

start
# The page saves probe-guarding.txt once the press has reached it; a press that a loaded machine
# lost on its way is sent again.
pressed() {
  "$act" "$title" click 600 400
  within 10 saved probe-guarding.txt
}
within 60 pressed || fail "the page did not take the mouse press"
"$act" "$title" close
# The page saves probe-asked.txt when its beforeunload guard refuses; the program must then stay.
within 60 eval 'saved probe-asked.txt || ended'
held="the window closed although the page guards unsaved work"
ended && fail "$held (before the page said its guard refused the close)"
saved probe-asked.txt || fail "the page did not say that its guard refused the close"
for _ in $(seq 30); do
  ended && fail "$held (after the page said its guard refused the close)"
  sleep 0.1
done
kill "$pid"
wait "$pid" 2>/dev/null
echo "ok - the page's confirmation holds the window open"

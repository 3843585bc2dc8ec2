#!/usr/bin/env bash
# Closes the window as the window manager's close button does. Without unsaved work the program
# ends with status 0; once the page guards unsaved work (the probe page does after a mouse press), its
# beforeunload confirmation holds the window open.
#   close-window.sh <program> <window_action tool>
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

start() {
  rm -f probe-ready.txt
  "$program" 2>"$home/stderr" &
  pid=$!
  for _ in $(seq 200); do
    "$act" "$title" find && break
    sleep 0.1
  done
  "$act" "$title" find || { echo "the window did not appear"; cat "$home/stderr"; exit 1; }
  # The probe page saves this file once its listeners are in place.
  for _ in $(seq 600); do
    [ -f probe-ready.txt ] && return 0
    sleep 0.1
  done
  echo "the page did not get ready"
  cat "$home/stderr"
  kill "$pid"
  exit 1
}

ended_within() { # seconds
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

start
"$act" "$title" close
if ! ended_within 30; then
  echo "not ok - the window without unsaved work did not close"
  kill "$pid"
  exit 1
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "not ok - closing ended with status $status"; exit 1; }
echo "ok - closing the window ends the program with status 0"

start
"$act" "$title" click 600 400
sleep 0.5
"$act" "$title" close
if ended_within 3; then
  echo "not ok - the window closed although the page guards unsaved work"
  exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null
echo "ok - the page's confirmation holds the window open"

#!/usr/bin/env bash
# Starts or stops an X server for tests of the Windows build: xvfb.sh start|own|stop STATEFILE.
# `start` starts one only when no display is set (tests that merely need some display);
# `own` starts one in any case, for tests whose windows must be the only ones on the screen
# (the GUI cases' screenshots). The state file holds the display and the server's pid.
# The server picks a free display number itself (-displayfd), so fixtures of several test
# folders may start at the same moment without taking the same number.
set -euo pipefail
action=$1
state=$2
case $action in
  start | own)
    if [ "$action" = start ] && [ -n "${DISPLAY:-}" ]; then exit 0; fi
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      if [ -s "$number_file" ] || ! kill -0 "$pid" 2>/dev/null; then break; fi
      sleep 0.1
    done
    number=$(tr -dc '0-9' <"$number_file")
    rm -f "$number_file"
    if [ -z "$number" ] || ! kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      echo "xvfb.sh: the X server did not start" >&2
      exit 1
    fi
    echo ":$number $pid" >"$state"
    ;;
  stop)
    if [ -f "$state" ]; then
      read -r _ pid <"$state" || true
      [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
      rm -f "$state"
    fi
    ;;
esac

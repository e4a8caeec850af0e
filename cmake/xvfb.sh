#!/usr/bin/env bash
# Starts or stops the X server that GUI tests of the Windows build use when no display is
# set: xvfb.sh start|stop STATEFILE. The state file holds the display and the server's pid.
set -euo pipefail
action=$1
state=$2
case $action in
  start)
    if [ -n "${DISPLAY:-}" ]; then exit 0; fi
    for n in $(seq 90 150); do
      [ -e "/tmp/.X$n-lock" ] && continue
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      pid=$!
      for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
      done
      if kill -0 "$pid" 2>/dev/null; then
        echo ":$n $pid" >"$state"
        exit 0
      fi
    done
    echo "xvfb.sh: no free display" >&2
    exit 1
    ;;
  stop)
    if [ -f "$state" ]; then
      read -r _ pid <"$state" || true
      [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
      rm -f "$state"
    fi
    ;;
esac

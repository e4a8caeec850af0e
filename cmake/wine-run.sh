#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]
# The prefix lives inside the build tree and is made on first use; several tests may start
# at once, so making it is serialised with a lock. A prefix whose tests started an X server
# for it (PREFIX.display, see xvfb.sh) runs on that one, whatever display is set: the GUI
# cases' screens must show their own windows only.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || command -v wine)

if [ -f "$prefix.display" ]; then
  read -r display pid <"$prefix.display" || true
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
    export DISPLAY=$display
  fi
fi

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
) 9>"$prefix.lock"

exec "$wine" "$@"

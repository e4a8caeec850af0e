#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the native build, the native
# build under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows program's
# tests under Wine. When no display is set, one Xvfb serves the whole Windows run, so every
# Wine server of the run starts with a display; the GUI cases and the installer's round trip
# start X servers of their own, so that nothing else shows on their screens. JOBS=N bounds
# the parallelism of builds and tests (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: JOBS must be a positive number, not \"$jobs\"" >&2
  exit 2
fi
export JOBS=$jobs
status=0
display_state=""
stop_display() {
  if [ -n "$display_state" ]; then
    bash cmake/xvfb.sh stop "$display_state"
    rm -f "$display_state"
  fi
}
trap stop_display EXIT
# The differential run is run by hand, not here: its Python driver's syntax is checked so that
# a broken driver shows before someone needs the run (compiled in memory, nothing written).
python3 -c 'import sys; [compile(open(f, "rb").read(), f, "exec") for f in sys.argv[1:]]' \
  scripts/differential/*.py || status=1
for preset in debug asan windows; do
  echo "== $preset: build" >&2
  bash scripts/build.sh "$preset"
  if [ "$preset" = windows ] && [ -z "${DISPLAY:-}" ]; then
    display_state=$(mktemp)
    bash cmake/xvfb.sh start "$display_state"
    read -r display _ <"$display_state"
    export DISPLAY=$display
  fi
  echo "== $preset: test" >&2
  ctest --preset "$preset" -j "$jobs" --timeout 600 || status=1
done
exit $status

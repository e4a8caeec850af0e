#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the native build, the native
# build under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows program's
# tests under Wine (with an Xvfb display for the GUI tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
jobs=$(nproc)
status=0
for preset in debug asan windows; do
  echo "== $preset: build" >&2
  bash scripts/build.sh "$preset"
  echo "== $preset: test" >&2
  ctest --preset "$preset" -j "$jobs" --timeout 600 || status=1
done
exit $status

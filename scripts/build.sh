#!/usr/bin/env bash
# Configures and builds one preset: build.sh PRESET [cmake --build arguments...]
# JOBS=N bounds the parallel compiler runs (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
shift
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "build.sh: JOBS must be a positive number, not \"$jobs\"" >&2
  exit 2
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" "$@"

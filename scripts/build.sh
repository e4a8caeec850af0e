#!/usr/bin/env bash
# Configures and builds one preset: build.sh PRESET [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
shift
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" "$@"

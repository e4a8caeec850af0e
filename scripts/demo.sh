#!/usr/bin/env bash
# Installs what is missing, builds the native tool and runs its main job on the bundled
# sample solution. JOBS=N bounds the build's parallelism (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh release
bin=build/release/bin
if [ ! -x "$bin/zuzararur" ]; then
  echo "demo: the tool is not built yet; programs so far:" >&2
  ls "$bin" >&2
  exit 0
fi
exec bash scripts/run-sample.sh "$bin"

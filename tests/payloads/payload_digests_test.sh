#!/usr/bin/env bash
# The runtime payloads this build links in are byte for byte those of a native build of the
# same sources: both builds' digest files (runtime/write_payload_digests.cmake) are equal.
#   payload_digests_test.sh OWN_DIGESTS NATIVE_BUILD_DIR DIGESTS_IN_BUILD
# DIGESTS_IN_BUILD is where a build keeps its digest file, relative to its folder. Without
# a native build there is nothing to compare with: the test is skipped (exit 77) and says so.
set -euo pipefail
own=$1
native_build=$2
native=$native_build/$3

if [ ! -f "$native" ]; then
  echo "skipped: no native build's payload digests at $native. Build the native debug preset"
  echo "first (scripts/test.sh does), or point ZUZ_NATIVE_BUILD_DIR at a native build of"
  echo "these sources."
  exit 77
fi
if [ ! -s "$own" ]; then
  echo "FAILED: this build has no payload digests at $own"
  exit 1
fi
if diff -u --label "native build: $native" --label "this build: $own" "$native" "$own"; then
  echo "ok: the $(wc -l <"$own") runtime payloads are the same bytes in this build and in $native_build"
  exit 0
fi
echo "FAILED: the runtime payloads differ between the builds (lines above)."
echo "Is the native build of these sources? Rebuild it (cmake --build --preset debug) after a change."
exit 1

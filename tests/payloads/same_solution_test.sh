#!/usr/bin/env bash
# One solution with a runtime, built by the native zuzararur and by zuzararur-cli.exe under
# Wine from the same files and the same options: the two solution folders are the same,
# byte for byte, runtime files included. Each program runs from a copy in a folder of its
# own, so its error log (time stamps and all) lands there and not in the solution folder.
#   same_solution_test.sh NATIVE_BUILD_DIR WINE_RUN PREFIX zuzararur-cli.exe
# Without a native build (NATIVE_BUILD_DIR/bin/zuzararur and vormtool) the test is skipped
# (exit 77) and says so.
set -euo pipefail
. "$(dirname "$0")/../../cmake/script_checks.sh"
native_bin=$1/bin
wine_run=$2
prefix=$3
cli=$4

if [ ! -x "$native_bin/zuzararur" ] || [ ! -x "$native_bin/vormtool" ]; then
  echo "skipped: no native build's zuzararur and vormtool in $native_bin. Build the native"
  echo "debug preset first (scripts/test.sh does), or point ZUZ_NATIVE_BUILD_DIR at a native"
  echo "build of these sources."
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-same-solution.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$native_bin/vormtool" sample "$work/data" >/dev/null
# options DATA_FOLDER LOCATION: every phase runs, the runtime's with a binding key and an
# extension of its own.
options() {
  printf '%s\r\n' "Version=1" "Primary File=$1Sales.qb5" "Secondary File=$1Stock.qb5" \
    "Secondary File=$1Customers.qb5" "Renamed File=Clients" "Solution Name=Sales Solution" \
    "Binding Key=908172" "Extension=ABC" "Kiosk Mode=1" "Remove Access=1" \
    "Custom About=About Sales" "Custom Help=Sales Help" "Rename Script Menu=Reports" \
    "Solution Location=$2" "Auto=1"
}
for side in native windows; do
  mkdir -p "$work/$side/tool" "$work/$side/out" "$work/$side/home"
done
cp "$native_bin/zuzararur" "$work/native/tool/"
cp "$cli" "$work/windows/tool/zuzararur-cli.exe"
options "$work/data/" "$work/native/out/" >"$work/native/options.txt"
options "$(windows_path "$work/data")\\" "$(windows_path "$work/windows/out")\\" \
  >"$work/windows/options.txt"

# The native build's waits (a few seconds) run on a fast clock where the build has one;
# nothing it writes depends on that clock.
fast_clock=()
if [ -f "$native_bin/libfast_clock.so" ]; then
  fast_clock=(LD_PRELOAD="$native_bin/libfast_clock.so")
fi
native_status=0
(cd "$work/native" && env -i PATH="$PATH" HOME="$work/native/home" \
  XDG_CONFIG_HOME="$work/native/home/config" XDG_STATE_HOME="$work/native/home/state" \
  XDG_DATA_HOME="$work/native/home/data" "${fast_clock[@]}" \
  tool/zuzararur options.txt >stdout.txt 2>stderr.txt) || native_status=$?
windows_status=0
(cd "$work/windows" && "$wine_run" "$prefix" tool/zuzararur-cli.exe \
  "$(windows_path "$work/windows/options.txt")" >stdout.txt 2>stderr.txt) || windows_status=$?

native_folder="$work/native/out/Sales Solution Folder"
windows_folder="$work/windows/out/Sales Solution Folder"
check "the native build succeeds (exit status $native_status)" test "$native_status" = 0
check "the Windows build succeeds (exit status $windows_status)" test "$windows_status" = 0
check "the native build made the solution with its runtime" test -f "$native_folder/Sales Solution.EXE" \
  -a -f "$native_folder/QB_ABC.DLL"
count=$(find "$native_folder" -type f 2>/dev/null | wc -l)
check "the solution folder holds the 3 databases and the 31 runtime files ($count files)" \
  test "$count" = 34
check "the Windows build made the same solution folder" test -d "$windows_folder"
if [ -d "$native_folder" ] && [ -d "$windows_folder" ]; then
  differences=$(diff -rq --no-dereference "$native_folder" "$windows_folder" 2>&1 || true)
  check "the two solution folders are the same" test -z "$differences"
  while IFS= read -r line; do
    if [[ $line =~ ^Files\ (.*)\ and\ (.*)\ differ$ ]]; then
      a=${BASH_REMATCH[1]}
      b=${BASH_REMATCH[2]}
      echo "  ${a#"$native_folder"/}: $(cmp -l "$a" "$b" | wc -l) of $(stat -c %s "$a") bytes differ, the first at byte $(cmp "$a" "$b" | sed -E 's/.* byte ([0-9]+).*/\1/')"
    elif [ -n "$line" ]; then
      echo "  $line"
    fi
  done <<<"$differences"
  if [ -n "$differences" ]; then
    echo "  Is the native build of these sources? Rebuild it (cmake --build --preset debug) after a change."
  fi
fi
# A build that failed says why on its standard error.
if [ "$native_status" != 0 ]; then
  sed "s/^/  native stderr: /" "$work/native/stderr.txt"
fi
if [ "$windows_status" != 0 ]; then
  tr -d '\r' <"$work/windows/stderr.txt" | sed "s/^/  windows stderr: /"
fi
[ "$failures" -eq 0 ]

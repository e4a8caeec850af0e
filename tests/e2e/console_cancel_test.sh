#!/usr/bin/env bash
# Ctrl+C in the Windows console program, under Wine, which hands a SIGINT to a console
# program as its Ctrl+C: the build that runs is cancelled, its folder removed, the program
# says so, and the exit status is 130. Twice: the program started directly, and from a
# batch file through cmd, where the key reaches every process of the console as a terminal's
# Ctrl+C reaches its foreground process group (cmd, which ends, and the program).
#   console_cancel_test.sh WINE_RUN PREFIX zuzararur-cli.exe vormtool.exe
# The sample is big enough (about 7 MB a file) that the build still runs when the key comes;
# the key is sent once standard error shows that the copy began.
set -euo pipefail
. "$(dirname "$0")/../../cmake/script_checks.sh"
wine_run=$1
prefix=$2
cli=$3
vormtool=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-console-cancel.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$wine_run" "$prefix" "$vormtool" sample "$(windows_path "$work/data")" 30000 >/dev/null
mkdir "$work/out"
printf '%s\r\n' "Primary File=$(windows_path "$work/data")\\Sales.qb5" \
  "Secondary File=$(windows_path "$work/data")\\Stock.qb5" \
  "Secondary File=$(windows_path "$work/data")\\Customers.qb5" \
  "Solution Location=$(windows_path "$work/out")\\" "Auto=1" >"$work/options.txt"
cp "$cli" "$work/zuzararur-cli.exe"
printf '%s\r\n' '@echo off' "$(windows_path "$work")\\zuzararur-cli.exe Sales.qb5 ..\\options.txt" \
  >"$work/build.bat"


# Runs the command in a process group of its own and sends SIGINT to `target` (the program,
# or the whole group) once the copy began; leaves the exit status in $status.
run_and_interrupt() {
  local target=$1
  shift
  rm -f "$work/stdout.txt" "$work/stderr.txt"
  (cd "$work/data" && exec setsid "$wine_run" "$prefix" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") &
  local program=$!
  for _ in $(seq 600); do
    grep -q copying "$work/stderr.txt" 2>/dev/null && break
    sleep 0.02
  done
  if [ "$target" = group ]; then
    kill -INT -- "-$program" 2>/dev/null || true
  else
    kill -INT "$program" 2>/dev/null || true
  fi
  status=0
  wait "$program" || status=$?
}

echo "== the program itself"
run_and_interrupt program "$cli" Sales.qb5 ../options.txt
check "the exit status is 130 (it is $status)" test "$status" = 130
check "nothing on standard output" test ! -s "$work/stdout.txt"
check "the cancelled build's folder is removed" test -z "$(ls -A "$work/out")"
check "the program says so" grep -q "The build was cancelled; its folder was removed." \
  "$work/stderr.txt"
tr -d "\r" <"$work/stderr.txt" | sed "s/^/  stderr: /"

echo "== from a batch file"
run_and_interrupt group cmd /c "$(windows_path "$work")\\build.bat"
# cmd ends at the key; the program goes on until it has cleaned up. Wait for it as a user
# would look at the folder afterwards.
for _ in $(seq 300); do
  grep -q "The build was cancelled" "$work/stderr.txt" 2>/dev/null && break
  sleep 0.05
done
sleep 1
check "the cancelled build's folder is removed" test -z "$(ls -A "$work/out")"
check "the program says so" grep -q "The build was cancelled; its folder was removed." \
  "$work/stderr.txt"
tr -d "\r" <"$work/stderr.txt" | sed "s/^/  stderr: /"
[ "$failures" -eq 0 ]

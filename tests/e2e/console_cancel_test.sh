#!/usr/bin/env bash
# Ctrl+C in the Windows console program, under Wine, which hands a SIGINT to a console
# program as its Ctrl+C: the build that runs is cancelled, its folder removed, and the exit
# status is 130.
#   console_cancel_test.sh WINE_RUN PREFIX zuzararur-cli.exe vormtool.exe
# The sample is big enough (about 7 MB a file) that the build still runs when the key comes;
# the key is sent once standard error shows that the copy began.
set -euo pipefail
wine_run=$1
prefix=$2
cli=$3
vormtool=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-console-cancel.XXXXXX")
trap 'rm -rf "$work"' EXIT
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

"$wine_run" "$prefix" "$vormtool" sample "$(windows_path "$work/data")" 30000 >/dev/null
mkdir "$work/out"
printf '%s\r\n' "Primary File=$(windows_path "$work/data")\\Sales.qb5" \
  "Secondary File=$(windows_path "$work/data")\\Stock.qb5" \
  "Secondary File=$(windows_path "$work/data")\\Customers.qb5" \
  "Solution Location=$(windows_path "$work/out")\\" "Auto=1" >"$work/options.txt"

cd "$work/data"
"$wine_run" "$prefix" "$cli" Sales.qb5 ../options.txt >"$work/stdout.txt" 2>"$work/stderr.txt" &
program=$!
for _ in $(seq 600); do
  grep -q copying "$work/stderr.txt" && break
  sleep 0.02
done
kill -INT "$program" 2>/dev/null || true
status=0
wait "$program" || status=$?

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
check "the exit status is 130 (it is $status)" test "$status" = 130
check "nothing on standard output" test ! -s "$work/stdout.txt"
check "the cancelled build's folder is removed" test -z "$(ls -A "$work/out")"
tr -d "\r" <"$work/stderr.txt" | sed "s/^/  stderr: /"
[ "$failures" -eq 0 ]

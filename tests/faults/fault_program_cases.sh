#!/usr/bin/env bash
# Direct cases of the test-only program zuzararur-faults (fault_plan.h): a solution folder
# that cannot be made for another reason than a taken name stops the start with its cause, and
# takes no "1-" name; a name that is taken still moves the rule on; a copy whose flush or
# close fails at the end of its update fails the build, and its folder goes.
# Usage: fault_program_cases.sh BIN_FOLDER (holding zuzararur-faults and vormtool).
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-fault-cases.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/vormtool" sample "$work/data" >/dev/null
failures=0

# Runs the program with plan $1 into a fresh out/ folder; sets status, and out/ holds the
# result.
run() {
  rm -rf "$work/out" "$work/tool" && mkdir -p "$work/out" "$work/tool" "$work/config"
  cp "$bin/zuzararur-faults" "$work/tool/"
  for taken in "${@:2}"; do mkdir -p "$work/out/$taken"; done
  cat >"$work/options.txt" <<OPTIONS
Primary File=$work/data/Sales.qb5
Solution Name=Sales Solution
Solution Location=$work/out/
Auto=1
OPTIONS
  set +e
  (cd "$work" && env -i PATH="$PATH" HOME="$work" XDG_CONFIG_HOME="$work/config" \
    ZUZ_FAULT_PLAN="$1" "$work/tool/zuzararur-faults" "$work/data/Sales.qb5" \
    "$work/options.txt" >"$work/stdout" 2>"$work/stderr")
  status=$?
  set -e
}

fail() {
  echo "FAIL: $*" >&2
  cat "$work/stderr" >&2
  failures=$((failures + 1))
}

for error in EIO ENOSPC EACCES; do
  run "folder:1:$error"
  [ "$status" = 2 ] || fail "folder:1:$error: exit $status, not 2"
  [ -z "$(ls -A "$work/out")" ] || fail "folder:1:$error: $(ls "$work/out") was made"
  [ -s "$work/stderr" ] || fail "folder:1:$error: nothing on standard error"
done

# A taken name moves on: the plain name exists, so the "1-" folder is made.
run "folder:0" "Sales Solution Folder"
[ "$status" = 0 ] || fail "taken name: exit $status"
[ -d "$work/out/1-Sales Solution Folder" ] || fail "taken name: no 1- folder: $(ls "$work/out")"

# The one copy's update ends with its close, which flushes it: the first flush is the copy's.
run "flush:1"
[ "$status" = 1 ] || fail "flush:1: exit $status, not 1"
[ -z "$(ls -A "$work/out")" ] || fail "flush:1: $(ls "$work/out") was left"

[ "$failures" = 0 ] && echo "fault program cases: all passed"
[ "$failures" = 0 ]

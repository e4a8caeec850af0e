#!/usr/bin/env bash
# The whole-program fault sweep: the sample solution built unattended with a runtime and the
# design lock by the test-only program zuzararur-faults, once for every call of every kind
# that a clean build makes (fslayer/fault_plan.h), with that call failing. It builds with
# --strict, so that a failure the build would only warn about (a custom script the primary
# file could not be opened to look up) ends as a refused start rather than a build without it.
#
#   scripts/fault-sweep.sh [--step N] [--kinds "KIND..."] [--lasting] [--known "KIND:N..."]
#                          BIN_FOLDER
#
# BIN_FOLDER holds zuzararur-faults and vormtool (build/asan/bin: the sweep is meant for the
# sanitizer build). --step N takes every Nth point of each kind (CI's quick pass; the last
# point of a kind is always taken); the default 1 takes them all. --kinds limits the kinds
# (default: every kind the clean build makes calls of). Writes fail with ENOSPC, everything
# else with EIO; --lasting makes every call from the Nth on fail, not only the Nth.
# --known names points whose failure is known and tracked elsewhere: they are counted as
# known, not as wrong. JOBS=N points run at once (default: the processor count).
#
# Every run must end in one of two ways, else the point is a failure:
#   - a failed build or start: exit 1 or 2, no solution folder left (or standard error names
#     what could not be removed), the cause on standard error and, for a build (exit 1), in
#     the error log;
#   - a built solution: exit 0 and a folder that is byte for byte the clean build's (so every
#     copy passes vormtool check and the build's verification, and none is silently wrong);
#     never after a failed flush (only written copies are flushed).
# In both, the inputs are byte-identical afterwards and no sanitizer spoke.
#
# Then the engine's sweep (tests/faults/engine_fault_sweep_test.cpp) at every point, when
# BIN_FOLDER holds fault_tests.
#
# Prints one line per failed point, then "fault sweep: N points, N built, N failed cleanly,
# N wrong" with the counts per kind; exit 0 only when nothing was wrong.
set -euo pipefail

step=1
kinds=""
lasting=0
known=""
while [ $# -gt 1 ]; do
  case $1 in
    --step) step=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --lasting) lasting=1; shift ;;
    --known) known=$2; shift 2 ;;
    --point) break ;;
    *) echo "fault-sweep: unknown flag $1" >&2; exit 2 ;;
  esac
done

# ---- One point (the script calls itself through xargs) ------------------------------------

if [ "${1:-}" = "--point" ]; then
  work=$2 plan=$3
  point="$work/points/${plan//:/-}"
  mkdir -p "$point/tool" "$point/out" "$point/config"
  ln "$work/bin/zuzararur-faults" "$point/tool/zuzararur-faults"
  sed "s|^Solution Location=.*|Solution Location=$point/out/|" "$work/options.txt" \
    >"$point/options.txt"
  set +e
  (cd "$point" && env -i PATH="$PATH" HOME="$point" XDG_CONFIG_HOME="$point/config" \
    XDG_STATE_HOME="$point/state" ASAN_OPTIONS="exitcode=86:detect_leaks=1" \
    UBSAN_OPTIONS="exitcode=87:print_stacktrace=1" ZUZ_FAULT_PLAN="$plan" \
    "$point/tool/zuzararur-faults" --strict "$work/data/Sales.qb5" "$work/data/Stock.qb5" \
    "$work/data/Customers.qb5" "$point/options.txt" >"$point/stdout" 2>"$point/stderr")
  status=$?
  set -e
  wrong=""
  log="$point/tool/Error Log.txt"
  if grep -q -e "Sanitizer" -e "runtime error:" "$point/stderr"; then
    wrong="a sanitizer report"
  elif ! (cd "$work/data" && sha256sum --quiet -c "$work/inputs.sha256" >/dev/null 2>&1); then
    wrong="an input changed"
  else
    case $status in
      0)
        # Compaction without memory for its maps moves nothing and says nothing: under an
        # allocation that failed, a copy may be less compact than the clean build's, and then
        # it must pass the structural check; everything else is the clean build's.
        if [ "${plan%%:*}" = flush ]; then
          # Only written databases are flushed: a flush that failed may have lost blocks
          # that a read through the platform's buffers still shows.
          wrong="built, though a flush of a written copy failed"
        elif [ "${plan%%:*}" = alloc ]; then
          for db in "$point/out/Sales Solution Folder"/*.USR; do
            if ! "$work/bin/vormtool" check "$db" >"$point/check" 2>&1; then
              wrong="built, but $(basename "$db") fails vormtool check: $(head -c 200 "$point/check")"
            fi
          done
          (cd "$work/clean/out" && find . -type f ! -name '*.USR' | sort) >"$point/others"
          while IFS= read -r file; do
            cmp -s "$work/clean/out/$file" "$point/out/$file" || wrong="built, but $file differs"
          done <"$point/others"
          [ "$(cd "$point/out" && find . | sort)" = "$(cd "$work/clean/out" && find . | sort)" ] ||
            wrong="built, but not the clean build's files"
        elif ! diff -r "$work/clean/out" "$point/out" >"$point/diff" 2>&1; then
          wrong="built, but not as the clean build: $(head -c 300 "$point/diff" | tr '\n' ' ')"
        fi
        ;;
      1 | 2)
        if [ -n "$(ls -A "$point/out")" ] &&
           ! grep -q -e "could not be removed: \"$point/out/" "$point/stderr"; then
          wrong="exit $status with a folder left unnamed: $(ls "$point/out" | head -3 | tr '\n' ' ')"
        elif [ ! -s "$point/stderr" ]; then
          wrong="exit $status without a word on standard error"
        elif [ "$status" = 1 ] && [ ! -s "$log" ] &&
             ! grep -q -e "the error log cannot be made" -e "could not be written to the error log" \
               "$point/stderr"; then
          # A start can fail before the error log is opened (no memory for the engine), and
          # a log that cannot be made or written is said on standard error instead.
          wrong="exit $status without an error log"
        fi
        ;;
      *) wrong="exit $status: $(tail -n 3 "$point/stderr" | tr '\n' ' ')" ;;
    esac
  fi
  kindAndN=$(echo "$plan" | cut -d: -f1,2)
  if [ -n "$wrong" ] && [[ " ${ZUZ_SWEEP_KNOWN:-} " == *" $kindAndN "* ]]; then
    echo "KNOWN $plan $wrong"
  elif [ -n "$wrong" ]; then
    echo "WRONG $plan $wrong"
    echo "$plan: $wrong" >"$point/wrong"
  else
    echo "OK $plan $status"
    rm -rf "$point"  # nothing to look at
  fi
  exit 0
fi

bin=$(cd "${1:?usage: fault-sweep.sh [--step N] [--kinds KINDS] [--lasting] BIN_FOLDER}" && pwd)
for program in zuzararur-faults vormtool; do
  [ -x "$bin/$program" ] || { echo "fault-sweep: no $program in $bin" >&2; exit 2; }
done
[[ $step =~ ^[1-9][0-9]*$ ]] || { echo "fault-sweep: --step takes a positive number" >&2; exit 2; }
jobs=${JOBS:-$(nproc)}
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-fault-sweep.XXXXXX")
if [ "${KEEP:-0}" = 1 ]; then
  echo "fault-sweep: keeping $work" >&2
else
  trap 'rm -rf "$work"' EXIT
fi
started=$SECONDS

mkdir -p "$work/bin" "$work/points"
cp "$bin/zuzararur-faults" "$bin/vormtool" "$work/bin/"
"$bin/vormtool" sample "$work/data" >/dev/null
(cd "$work/data" && sha256sum Sales.qb5 Stock.qb5 Customers.qb5 >"$work/inputs.sha256")
cat >"$work/options.txt" <<OPTIONS
Version=1
Primary File=$work/data/Sales.qb5
Secondary File=$work/data/Stock.qb5
Secondary File=$work/data/Customers.qb5
Renamed File=Clients
Solution Name=Sales Solution
Binding Key=908172
Kiosk Mode=1
Remove Access=1
AddQBExtension=
Custom About=About Sales
Custom Help=Sales Help
Rename Script Menu=Reports
Extension=USR
Solution Location=
Auto=1
OPTIONS

# The clean build: what every built point must equal, and how many calls of each kind it
# makes.
clean="$work/clean"
mkdir -p "$clean/tool" "$clean/out" "$clean/config"
cp "$work/bin/zuzararur-faults" "$clean/tool/"
sed "s|^Solution Location=.*|Solution Location=$clean/out/|" "$work/options.txt" >"$clean/options.txt"
if ! (cd "$clean" && env -i PATH="$PATH" HOME="$clean" XDG_CONFIG_HOME="$clean/config" \
  XDG_STATE_HOME="$clean/state" ZUZ_FAULT_COUNTS="$clean/counts" \
  "$clean/tool/zuzararur-faults" --strict "$work/data/Sales.qb5" "$work/data/Stock.qb5" \
  "$work/data/Customers.qb5" "$clean/options.txt" >"$clean/stdout" 2>"$clean/stderr"); then
  echo "fault-sweep: the clean build failed:" >&2
  cat "$clean/stderr" >&2
  exit 1
fi
for db in "$clean/out/Sales Solution Folder"/*.USR; do
  "$bin/vormtool" check "$db" >/dev/null || { echo "fault-sweep: clean copy damaged: $db" >&2; exit 1; }
done

[ -n "$kinds" ] || kinds=$(awk '$1 != "fired" && $2 > 0 { print $1 }' "$clean/counts" | tr '\n' ' ')
plans="$work/plans"
: >"$plans"
for kind in $kinds; do
  count=$(awk -v k="$kind" '$1 == k { print $2 }' "$clean/counts")
  [ -n "$count" ] && [ "$count" -gt 0 ] || continue
  error=EIO
  [ "$kind" = write ] && error=ENOSPC
  [ "$kind" = alloc ] && error=ENOMEM
  suffix=""
  [ "$lasting" = 1 ] && suffix=":lasting"
  for ((n = 1; n <= count; n += step)); do
    echo "$kind:$n:$error$suffix" >>"$plans"
  done
  if (((count - 1) % step != 0)); then
    echo "$kind:$count:$error$suffix" >>"$plans"
  fi
done

results="$work/results"
ZUZ_SWEEP_KNOWN="$known" xargs -P "$jobs" -I{} bash "$self" --point "$work" {} <"$plans" >"$results"

total=$(wc -l <"$results")
built=$(grep -c '^OK .* 0$' "$results" || true)
failedCleanly=$(grep -c '^OK .* [12]$' "$results" || true)
wrongCount=$(grep -c '^WRONG ' "$results" || true)
knownCount=$(grep -c '^KNOWN ' "$results" || true)
grep -e '^WRONG ' -e '^KNOWN ' "$results" | sort -t: -k1,1 -k2,2n || true
echo "calls of a clean build: $(awk '$1 != "fired" && $2 > 0 { printf "%s %s, ", $1, $2 }' "$clean/counts" | sed 's/, $//')"
for kind in $kinds; do
  k_total=$(grep -c " $kind:" "$results" || true)
  k_wrong=$(grep -c "^WRONG $kind:" "$results" || true)
  echo "  $kind: $k_total points, $k_wrong wrong"
done
# The engine's own sweep (tests/faults), every point, when the folder holds its tests.
engineWrong=0
if [ -x "$bin/fault_tests" ]; then
  if ZUZ_FAULT_SWEEP_STEP=1 "$bin/fault_tests" --gtest_filter='*EngineFaultSweep*' >"$work/engine" 2>&1; then
    grep ' points ' "$work/engine" | sed 's/^/engine /'
  else
    engineWrong=1
    grep -e ' points ' -e 'Failure' -A3 "$work/engine" | head -40
  fi
fi
echo "fault sweep: $total points, $built built, $failedCleanly failed cleanly, $knownCount known, $wrongCount wrong ($((SECONDS - started)) s)"
[ "$wrongCount" -eq 0 ] && [ "$engineWrong" -eq 0 ]

#!/usr/bin/env bash
# Differential run: the same workloads run by a build of BASE_REV and by a build of the
# working tree (uncommitted changes included), every file they write compared byte for byte.
#
#   scripts/differential.sh [BASE_REV]        JOBS=N (default: nproc) for the builds and runs
#
# BASE_REV defaults to the commit the work started from: the merge-base of HEAD with main
# when HEAD is not on main's line; else HEAD itself when the tree has uncommitted changes
# (they are then what is tested); else HEAD's parent.
#
# The workloads, their runs and the comparison are the Python driver's (scripts/differential/,
# the standard library only); this script picks the commits and makes the builds. The
# workloads (scripts/differential/workloads.py), their inputs made by the working tree's tools
# only (so a base without them still runs); each side runs only the programs under test,
# `zuzararur` and `vormtool create/apply/compact`:
#   engine.*   seeded `vormtool apply` scripts (ordered, descending and random inserts,
#              deletion of half, directories with big values), each file compared after the
#              script and again after `vormtool compact`
#   compact.*  `vormtool compact` of the sample's and of generated databases
#   sample.*   the sample solution built unattended under every combination of renaming,
#              extension mode, runtime (with binding keys and extensions), design lock,
#              kiosk mode and custom menus, and a few odd options files
#   gen.*      generated solutions (many copied files, many small files, files that refer
#              to one another) with a few option sets
#   report.*, dry-run.*  six of those builds with --report, and as dry runs with --report:
#              the report and the plan compared too, their times masked
# Each run happens in the same folder for both sides, with a copy of the program, its own
# XDG_CONFIG_HOME and HOME and an empty environment otherwise; everything that folder holds
# afterwards is compared (solution folder, error log, settings, the inputs), and so are
# standard output, standard error and the exit status. The error log is compared with its
# time stamps masked. The builds run on a fast clock (tools/workload/fast_clock.cpp,
# FAST_CLOCK_SPEED times the real one, 100 unless set); the headless build keeps no display
# waits now, so the clock only keeps the run short should a wait come back.
# Both sides write the base's runtime payloads (see below why).
#
# Prints one line per workload and "differential: N workloads, N identical, N differ";
# exit 0 only when every workload is identical (1 when one differs, 2 when a build or the
# inputs cannot be made). ONLY=REGEX (Python's, found anywhere in the name) runs the
# workloads it matches. Builds stay in build/differential/ (the base's programs kept by
# commit); the rest lives in a temporary folder removed at the end (KEEP=1 keeps it, with
# the result trees of every workload, and says where).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${JOBS:-$(nproc)}
keep=${KEEP:-0}
start_time=$SECONDS
start_epoch=$(date +%s.%N)

die() {
  echo "differential: $*" >&2
  exit 2
}

# ---- Which commits ------------------------------------------------------------------------

tree_is_dirty() {
  [ -n "$(git status --porcelain --untracked-files=normal)" ]
}

resolve_base() {
  if [ $# -ge 1 ]; then
    git rev-parse --verify --quiet "$1^{commit}" || die "not a commit: $1"
    return
  fi
  local head trunk_base
  head=$(git rev-parse HEAD)
  if git rev-parse --verify --quiet refs/heads/main >/dev/null; then
    trunk_base=$(git merge-base HEAD main)
    if [ "$trunk_base" != "$head" ]; then
      echo "$trunk_base"
      return
    fi
  fi
  if tree_is_dirty; then
    echo "$head"
  else
    git rev-parse --verify --quiet HEAD~1 || die "HEAD has no parent; name a BASE_REV"
  fi
}

base=$(resolve_base "$@")
new_label="working tree at $(git rev-parse --short HEAD)"
if tree_is_dirty; then
  new_label+=" with uncommitted changes"
fi
echo "differential: base $(git log -1 --format='%h %s' "$base")"
echo "differential: new  $new_label"

work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-differential.XXXXXX")
base_src="$work/base-src"
driver_pid=""
cleanup() {
  if [ -n "$driver_pid" ] && kill -0 "$driver_pid" 2>/dev/null; then
    kill "$driver_pid" 2>/dev/null || true
    wait "$driver_pid" 2>/dev/null || true
  fi
  if [ -d "$base_src" ]; then
    git -C "$repo" worktree remove --force "$base_src" >/dev/null 2>&1 || true
  fi
  if [ "$keep" = 1 ]; then
    echo "differential: kept $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---- Builds -------------------------------------------------------------------------------

generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi

# build SOURCE BUILD_DIR LOG CMAKE_OPTIONS TARGETS...: a native Release build of only those
# programs; CMAKE_OPTIONS is one word of -D options separated by blanks (or empty).
build() {
  local source=$1 dir=$2 log=$3 extra=()
  read -r -a extra <<<"$4"
  shift 4
  if ! cmake -S "$source" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DZUZ_TESTS=OFF -DZUZ_BENCH=OFF -DZUZ_FUZZ=OFF "${extra[@]}" >"$log" 2>&1 ||
    ! cmake --build "$dir" -j "$jobs" --target "$@" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    die "the build in $dir failed"
  fi
}

mkdir -p "$work/bin/base" "$work/bin/new" "$work/bin/tools" build/differential

# A commit's programs never change, so the base's are kept by commit and built only once,
# with the runtime payloads they carry.
base_cache="$repo/build/differential/base-$base"
if [ ! -x "$base_cache/zuzararur" ] || [ ! -x "$base_cache/vormtool" ]; then
  echo "differential: building the base $(git rev-parse --short "$base") in a temporary worktree" >&2
  git worktree add --detach --quiet "$base_src" "$base"
  build "$base_src" "$work/base-build" "$work/build-base.log" "" zuzararur vormtool
  rm -rf "$base_cache.partial"
  mkdir -p "$base_cache.partial"
  cp "$work/base-build/bin/zuzararur" "$work/base-build/bin/vormtool" "$base_cache.partial/"
  if [ -d "$work/base-build/runtime/mingw/payloads" ]; then
    cp -r "$work/base-build/runtime/mingw/payloads" "$base_cache.partial/"
  fi
  rm -rf "$base_cache"
  mv "$base_cache.partial" "$base_cache"
  git worktree remove --force "$base_src"
fi
cp "$base_cache/zuzararur" "$base_cache/vormtool" "$work/bin/base/"

# The runtime payloads are the stand-in runtime built from this tree (its engine included),
# so a change of the engine changes what the runtime phase copies although the tool does
# the same. They are the tool's input, not its work: the new side's zuzararur links the
# base's payloads (ZUZ_PAYLOADS_FROM), so both sides write the same bytes where they do the
# same. The base needs no such option: it writes its own. Where the base's payloads are not
# all there under this tree's names (a base from before the nested payload build, or with
# other payload files), each side keeps its own.
base_has_payloads() {
  local names="$work/payload-names.cmake" name
  [ -d "$base_cache/payloads" ] || return 1
  printf 'include("%s/runtime/stand_in_files.cmake")\n%s\n' "$repo" \
    "message(\"\${ZUZ_PAYLOAD_FILES}\")" >"$names"
  for name in $(cmake -P "$names" 2>&1 | tr ';' ' '); do
    [ -f "$base_cache/payloads/$name" ] || return 1
  done
}
new_build="$repo/build/differential/new"
payloads_from=""
payload_note="each side writes its own runtime payloads"
if base_has_payloads; then
  payloads_from="$base_cache/payloads"
  payload_note="runtime payloads: both sides write the base's"
fi
echo "differential: building the working tree (build/differential/new)" >&2
# zuz_runtime_mingw: the working tree's own payloads, built even when the program links the
# base's, for the note below.
build "$repo" "$new_build" "$work/build-new.log" "-DZUZ_PAYLOADS_FROM=$payloads_from" \
  zuzararur vormtool workload_maker fast_clock zuz_runtime_mingw
cp "$new_build/bin/zuzararur" "$new_build/bin/vormtool" "$work/bin/new/"
cp "$new_build/bin/workload_maker" "$new_build/bin/libfast_clock.so" "$work/bin/tools/"
if [ -n "$payloads_from" ]; then
  differing=$({ diff -rq "$base_cache/payloads" "$new_build/runtime/mingw/payloads" || true; } |
    sed -E 's|^Files .*/payloads/([^ ]*) and .*|\1|; s|^Only in .*/([^/]*): |only on one side: |' |
    paste -s -d ' ')
  if [ -n "$differing" ]; then
    # Payloads built before their flags were fixed carry their link time and a library base
    # hashed from the build folder, so two builds of such a commit already differ here; since
    # then the two sides' own differ only where the runtime's sources (the engine's) differ.
    payload_note+="; the two builds' own differ in $differing"
  fi
fi
echo "differential: $payload_note"
build_time=$((SECONDS - start_time))

# ---- The workloads: made, run by both sides and compared by the driver --------------------

# In the background, so that a signal reaches the trap at once (which then ends the driver).
PYTHONDONTWRITEBYTECODE=1 python3 "$repo/scripts/differential" --work "$work" --jobs "$jobs" \
  --keep "$keep" --only "${ONLY:-}" --clock-speed "${FAST_CLOCK_SPEED:-100}" \
  --build-seconds "$build_time" --started "$start_epoch" &
driver_pid=$!
status=0
wait "$driver_pid" || status=$?
driver_pid=""
(exit "$status") # the driver's status is the run's; set -e ends the script with it

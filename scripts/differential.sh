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
# Workloads, their inputs made by the working tree's tools only (so a base without them
# still runs); each side runs only the programs under test, `zuzararur` and
# `vormtool create/apply/compact`:
#   engine.*   seeded `vormtool apply` scripts (ordered, descending and random inserts,
#              deletion of half, directories with big values), each file compared after the
#              script and again after `vormtool compact`
#   compact.*  `vormtool compact` of the sample's and of generated databases
#   sample.*   the sample solution built unattended under every combination of renaming,
#              extension mode, runtime (with binding keys and extensions), design lock,
#              kiosk mode and custom menus, and a few odd options files
#   gen.*      generated solutions (many copied files, many small files, files that refer
#              to one another) with a few option sets
# Each run happens in the same folder for both sides, with a copy of the program, its own
# XDG_CONFIG_HOME and HOME and an empty environment otherwise; everything that folder holds
# afterwards is compared (solution folder, error log, settings, the inputs), and so are
# standard output, standard error and the exit status. The error log is compared with its
# time stamps masked. The headless build's waits run on a fast clock (tools/workload/
# fast_clock.cpp; FAST_CLOCK_SPEED=1 gives the real waits, some five seconds a build).
# Both sides write the base's runtime payloads (see below why).
#
# Prints one line per workload and "differential: N workloads, N identical, N differ";
# exit 0 only when every workload is identical (2 when a build fails). ONLY=REGEX runs the
# workloads whose names match. Builds stay in build/differential/ (the base's programs kept
# by commit); the rest lives in a temporary folder removed at the end (KEEP=1 keeps it, with
# the result trees of every workload, and says where).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${JOBS:-$(nproc)}
keep=${KEEP:-0}
start_time=$SECONDS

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
case $work in
  *[\|\&]*) rmdir "$work" && die "the temporary folder's path holds | or &: $work" ;;
esac
base_src="$work/base-src"
pool_pid=""
cleanup() {
  if [ -n "$pool_pid" ] && kill -0 "$pool_pid" 2>/dev/null; then
    kill "$pool_pid" 2>/dev/null || true
    wait "$pool_pid" 2>/dev/null || true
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

# build SOURCE BUILD_DIR LOG TARGETS...: a native Release build of only those programs.
build() {
  local source=$1 dir=$2 log=$3
  shift 3
  if ! cmake -S "$source" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DZUZ_TESTS=OFF -DZUZ_BENCH=OFF -DZUZ_FUZZ=OFF >"$log" 2>&1 ||
    ! cmake --build "$dir" -j "$jobs" --target "$@" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    die "the build in $dir failed"
  fi
}

mkdir -p "$work/bin/base" "$work/bin/new" "$work/bin/tools" build/differential
echo "differential: building the working tree (build/differential/new)" >&2
build "$repo" "$repo/build/differential/new" "$work/build-new.log" \
  zuzararur vormtool workload_maker fast_clock
cp build/differential/new/bin/vormtool "$work/bin/new/"
cp build/differential/new/bin/workload_maker "$work/bin/tools/"
cp build/differential/new/bin/libfast_clock.so "$work/bin/tools/"

# A commit's programs never change, so the base's are kept by commit and built only once,
# with the runtime payloads they carry.
base_cache="$repo/build/differential/base-$base"
if [ ! -x "$base_cache/zuzararur" ] || [ ! -x "$base_cache/vormtool" ]; then
  echo "differential: building the base $(git rev-parse --short "$base") in a temporary worktree" >&2
  git worktree add --detach --quiet "$base_src" "$base"
  build "$base_src" "$work/base-build" "$work/build-base.log" zuzararur vormtool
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
# the same. They are the tool's input, not its work: the new side's zuzararur is linked
# once more with the base's payloads, so both sides write the same bytes where they do the
# same. Where that cannot be done (payloads laid out otherwise), each side keeps its own.
new_build="$repo/build/differential/new"
payload_note="each side writes its own runtime payloads"
relink_with_base_payloads() {
  local source="$new_build/runtime/linked_payloads.cpp"
  local object="runtime/CMakeFiles/zuz_payloads.dir/linked_payloads.cpp.o" link
  [ -d "$base_cache/payloads" ] && [ -f "$source" ] || return 1
  sed "s|$new_build/runtime/mingw/payloads/|$base_cache/payloads/|" "$source" >"$work/payloads.cpp"
  grep -q "$base_cache/payloads/" "$work/payloads.cpp" || return 1
  c++ -std=c++20 -O2 -I"$repo/src" -c "$work/payloads.cpp" -o "$work/payloads.o" \
    2>>"$work/build-new.log" || return 1
  link=$(cd "$new_build" && ninja -t commands zuzararur | tail -n 1)
  [[ $link == *" $object "* && $link == *" -o bin/zuzararur "* ]] || return 1
  link=${link/" $object "/" $work/payloads.o "}
  link=${link/" -o bin/zuzararur "/" -o $work/bin/new/zuzararur "}
  (cd "$new_build" && bash -c "$link") >>"$work/build-new.log" 2>&1
}
if relink_with_base_payloads; then
  differing=$({ diff -rq "$base_cache/payloads" "$new_build/runtime/mingw/payloads" || true; } |
    sed -E 's|^Files .*/payloads/([^ ]*) and .*|\1|; s|^Only in .*/([^/]*): |only on one side: |' |
    paste -s -d ' ')
  payload_note="runtime payloads: both sides write the base's"
  if [ -n "$differing" ]; then
    # Payloads built before their flags were fixed carry their link time and a library base
    # hashed from the build folder, so two builds of such a commit already differ here; since
    # then the two sides' own differ only where the runtime's sources (the engine's) differ.
    payload_note+="; the two builds' own differ in $differing"
  fi
else
  cp "$new_build/bin/zuzararur" "$work/bin/new/"
fi
echo "differential: $payload_note"
build_time=$((SECONDS - start_time))

# ---- Inputs, made by the working tree's tools --------------------------------------------

inputs="$work/inputs"
mkdir -p "$inputs/scripts" "$inputs/options"
maker="$work/bin/tools/workload_maker"
cases="$work/cases.txt"
: >"$cases"

# add_case NAME KIND ARGUMENT: KIND script (ARGUMENT: script file), compact (a database
# among the inputs), build (an options template; its first line names the input folder).
add_case() {
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$cases"
}

add_script() {
  local kind=$1 seed=$2 count=$3
  local name="engine.$kind.s$seed.n$count"
  "$maker" script "$kind" "$seed" "$count" >"$inputs/scripts/$name.txt"
  add_case "$name" script "$inputs/scripts/$name.txt"
}
add_script ordered 1 20000
add_script descending 2 10000
add_script random 3 20000
add_script random 4 20000
add_script delete-half 5 30000
add_script delete-half 6 30000
add_script tree 7 8000
add_script tree 8 8000

"$work/bin/new/vormtool" sample "$inputs/sample" >/dev/null
"$maker" solution copied "$inputs/copied" 20 16385 >"$inputs/copied.names"   # 20 x 4 MB
"$maker" solution copied "$inputs/small" 200 401 >"$inputs/small.names"      # 200 x 110 KB
"$maker" solution linked "$inputs/linked" 60 450 >"$inputs/linked.names"
add_case compact.sample-sales compact sample/Sales.qb5
add_case compact.copied-sales compact copied/Sales.qb5
add_case compact.linked-part00 compact linked/Part00.qb5

# Options templates: @DATA@ and @OUT@ become the run's input and output folders. The first
# line names the input folder and is not part of the file.
crlf() { printf '%s\r\n' "$@"; }
lf() { printf '%s\n' "$@"; }

sample_files() {
  case $1 in
    none) crlf "Primary File=@DATA@/Sales.qb5" "Secondary File=@DATA@/Stock.qb5" \
      "Secondary File=@DATA@/Customers.qb5" "Solution Name=Sales Solution" ;;
    some) crlf "Primary File=@DATA@/Sales.qb5" "Secondary File=@DATA@/Stock.qb5" \
      "Renamed File=Inventory" "Secondary File=@DATA@/Customers.qb5" \
      "Renamed File=Clients.qb5" ;;
    primary) crlf "Primary File=@DATA@/Stock.qb5" "Renamed File=Main Stock.qb5" \
      "Secondary File=@DATA@/Sales.qb5" "Secondary File=@DATA@/Customers.qb5" \
      "Renamed File=Clients" ;;
  esac
}
sample_runtime() {
  case $1 in
    off) crlf "Extension=ABC" ;;  # no runtime: the build uses qb5 whatever is typed
    usr) crlf "Binding Key=908172" "Extension=USR" ;;
    long) crlf "Binding Key=Qu1ck-Br0wn-F0x-Jumps-0ver-The-Lazy-D0g" "Extension=" ;;
    odd) printf 'Binding Key=\xe9t\xe9 2024\r\nExtension=q\r\n' ;;
  esac
}

for rename in none some primary; do
  for extension in keep add remove; do
    for runtime in off usr long odd; do
      for lock in 0 1; do
        for kiosk in 0 1; do
          for menus in none all; do
            name="sample.rename-$rename.ext-$extension.runtime-$runtime.lock$lock.kiosk$kiosk.menus-$menus"
            {
              echo sample
              crlf "Version=1"
              sample_files "$rename"
              case $extension in
                keep) crlf "AddQBExtension=" ;;
                add) crlf "AddQBExtension=Add" ;;
                remove) crlf "AddQBExtension=Remove" ;;
              esac
              sample_runtime "$runtime"
              crlf "Remove Access=$lock" "Kiosk Mode=$kiosk"
              if [ "$menus" = all ]; then
                crlf "Custom About=About Sales" "Custom Help=Sales Help" "Rename Script Menu=Reports"
              fi
              crlf "Solution Location=@OUT@/" "Auto=1"
            } >"$inputs/options/$name"
            add_case "$name" build "$inputs/options/$name"
          done
        done
      done
    done
  done
done

odd_options() {
  local name=$1
  shift
  {
    echo sample
    "$@"
  } >"$inputs/options/$name"
  add_case "$name" build "$inputs/options/$name"
}
# Script names that the primary file does not hold, keys in other cases, a blank before "=".
odd_options sample.odd.unknown-scripts lf "Primary File=@DATA@/Sales.qb5" \
  "Secondary File=@DATA@/Stock.qb5" "Secondary File=@DATA@/Customers.qb5" \
  "Custom About=No Such Script" "custom help=SALES HELP" "Kiosk Mode =1" "kiosk mode=2" \
  "Binding Key=" "Solution Location=@OUT@" "auto=1"
# Without Auto the tool only reports the solution it gathered.
odd_options sample.odd.no-auto lf "Primary File=@DATA@/Sales.qb5" \
  "Secondary File=@DATA@/Stock.qb5" "Renamed File=Inventory" "Binding Key=908172" \
  "Solution Location=@OUT@/"
# A renamed line before any file, a file named twice, no line end after the last line.
odd_options sample.odd.order lf "Renamed File=Lost" "Secondary File=@DATA@/Customers.qb5" \
  "Renamed File=Clients" "Primary File=@DATA@/Sales.qb5" "Secondary File=@DATA@/Customers.qb5" \
  "Secondary File=@DATA@/Stock.qb5" "AddQBExtension=add" "Solution Location=@OUT@/"
printf 'Auto=1' >>"$inputs/options/sample.odd.order"

# Builds that fail: a database damaged in a middle block (the update phase meets it and the
# folder goes again), and a file named in the options that does not exist (skipped with a
# message).
cp -r "$inputs/sample" "$inputs/sample-damaged"
head -c 64 /dev/zero | tr '\0' '\356' |
  dd of="$inputs/sample-damaged/Stock.qb5" bs=1 seek=8192 conv=notrunc status=none
odd_options sample.fail.damaged-database lf "Primary File=@DATA@/Sales.qb5" \
  "Secondary File=@DATA@/Stock.qb5" "Secondary File=@DATA@/Customers.qb5" "Remove Access=1" \
  "Solution Location=@OUT@/" "Auto=1"
sed -i '1s/.*/sample-damaged/' "$inputs/options/sample.fail.damaged-database"
odd_options sample.fail.missing-file lf "Primary File=@DATA@/Sales.qb5" \
  "Secondary File=@DATA@/Nowhere.qb5" "Secondary File=@DATA@/Stock.qb5" \
  "Solution Location=@OUT@/" "Auto=1"

# gen_case NAME SET OPTIONS...: the set's files in order (primary first), then the lines.
gen_case() {
  local name=$1 set=$2 renamed=$3
  shift 3
  {
    echo "$set"
    local first=1 n=0 file
    while IFS= read -r file; do
      if [ $first = 1 ]; then
        lf "Primary File=@DATA@/$file"
        first=0
      else
        lf "Secondary File=@DATA@/$file"
      fi
      if [ "$renamed" = 1 ]; then
        lf "Renamed File=Renamed$n.qb5"
      fi
      n=$((n + 1))
    done <"$inputs/$set.names"
    lf "$@" "Solution Location=@OUT@/" "Auto=1"
  } >"$inputs/options/$name"
  add_case "$name" build "$inputs/options/$name"
}
menus=("Custom About=About Sales" "Custom Help=Sales Help" "Rename Script Menu=Reports")
gen_case gen.copied-20x4mb.bench copied 1 "Binding Key=908172" "Extension=USR"
gen_case gen.copied-20x4mb.plain copied 0 "Solution Name=Plain"
gen_case gen.copied-20x4mb.locked copied 0 "Remove Access=1" "Kiosk Mode=1" \
  "AddQBExtension=Remove" "${menus[@]}"
gen_case gen.small-200x110kb.bench small 1 "Binding Key=908172" "Extension=USR"
gen_case gen.small-200x110kb.plain small 0 "AddQBExtension=Add"
gen_case gen.linked-60.bench linked 1 "Binding Key=908172" "Extension=USR"
gen_case gen.linked-60.locked linked 0 "Remove Access=1" "Kiosk Mode=1" "${menus[@]}"
gen_case gen.linked-60.add linked 1 "AddQBExtension=Add" \
  "Binding Key=Qu1ck-Br0wn-F0x-Jumps-0ver-The-Lazy-D0g" "Extension=DAT" "Kiosk Mode=1"

# ---- Running one workload on one side -----------------------------------------------------

fast_clock="$work/bin/tools/libfast_clock.so"
clock_speed=${FAST_CLOCK_SPEED:-100}

# Both sides get exactly this environment: nothing of the caller's leaks into a run.
run_logged() {
  local area=$1 label=$2
  shift 2
  local status=0
  (cd "$area" && env -i PATH="$PATH" LC_ALL=C TZ=UTC HOME="$area/home" \
    XDG_CONFIG_HOME="$area/config" XDG_DATA_HOME="$area/home/data" TMPDIR="$area/tmp" \
    "$@" </dev/null >>"$area/console/stdout" 2>>"$area/console/stderr") || status=$?
  echo "$label $status" >>"$area/console/status"
}

run_side() {
  local name=$1 kind=$2 argument=$3 side=$4 area=$5
  local bin="$work/bin/$side"
  rm -rf "$area"
  mkdir -p "$area/tool" "$area/config" "$area/home" "$area/tmp" "$area/console"
  case $kind in
    script)
      cp "$bin/vormtool" "$area/tool/"
      run_logged "$area" create tool/vormtool create db.qb5
      run_logged "$area" apply tool/vormtool apply db.qb5 "$argument"
      cp "$area/db.qb5" "$area/applied.qb5" 2>/dev/null
      run_logged "$area" compact tool/vormtool compact db.qb5
      rm "$area/tool/vormtool"
      ;;
    compact)
      cp "$bin/vormtool" "$area/tool/"
      cp "$inputs/$argument" "$area/db.qb5"
      run_logged "$area" compact tool/vormtool compact db.qb5
      rm "$area/tool/vormtool"
      ;;
    build)
      cp "$bin/zuzararur" "$area/tool/"
      local set
      set=$(head -n 1 "$argument")
      cp -r "$inputs/$set" "$area/data"
      mkdir -p "$area/out"
      # sed keeps a last line without a line end as it is.
      tail -n +2 "$argument" | sed -e "s|@DATA@|$area/data|g" -e "s|@OUT@|$area/out|g" \
        >"$area/options.txt"
      run_logged "$area" zuzararur env LD_PRELOAD="$fast_clock" FAST_CLOCK_SPEED="$clock_speed" \
        timeout 600 tool/zuzararur "$area/options.txt"
      rm "$area/tool/zuzararur"
      if [ -f "$area/tool/Error Log.txt" ]; then
        LC_ALL=C sed -i -E 's/^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\t/hh:mm:ss.mmm\t/' \
          "$area/tool/Error Log.txt"
      fi
      ;;
  esac
}

# Where two result trees first differ, as a short text; empty when they are identical.
first_difference() {
  local a=$1 b=$2 report line count
  report=$(diff -rq --no-dereference "$a" "$b" 2>&1) && return 0
  line=$(head -n 1 <<<"$report")
  count=$(wc -l <<<"$report")
  if [[ $line =~ ^Files\ (.*)\ and\ (.*)\ differ$ ]]; then
    local file=${BASH_REMATCH[1]} at
    at=$(cmp "$file" "${BASH_REMATCH[2]}" 2>&1 | sed -E 's/^.* differ: byte ([0-9]+).*/\1/')
    printf '%s at byte %s' "${file#"$a"/}" "$at"
  else
    line=${line//"$a"/base}
    printf '%s' "${line//"$b"/new}"
  fi
  if [ "$count" -gt 1 ]; then
    printf ' (and %d more)' $((count - 1))
  fi
}

run_case() {
  local name=$1 kind=$2 argument=$3
  local area="$work/run/$name" result="$work/result/$name" side
  set +e
  mkdir -p "$result"
  for side in base new; do
    run_side "$name" "$kind" "$argument" "$side" "$area"
    mv "$area" "$result/$side"
  done
  local difference files bytes exits
  difference=$(first_difference "$result/base" "$result/new")
  files=$(find "$result/new" -type f | wc -l)
  bytes=$(du -sb "$result/new" | cut -f 1)
  exits=$(paste -s -d ' ' "$result/new/console/status")
  if [ -z "$difference" ]; then
    printf 'identical  %s (exit: %s; %d files, %d bytes)\n' "$name" "$exits" "$files" "$bytes" \
      >"$result.line.tmp"
    [ "$keep" = 1 ] || rm -rf "$result"
  else
    printf 'DIFFER     %s: %s\n' "$name" "$difference" >"$result.line.tmp"
  fi
  printf '%s %s\n' "$files" "$bytes" >"$result.size"
  mv "$result.line.tmp" "$result.line"
}

run_all() {
  local running=0 name kind argument
  trap 'kill $(jobs -p) 2>/dev/null; exit 143' TERM
  while IFS=$'\t' read -r name kind argument; do
    run_case "$name" "$kind" "$argument" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done <"$cases"
  wait || true
  touch "$work/result/all.done"
}

# ---- The run: workloads in parallel, their lines in order --------------------------------

if [ -n "${ONLY:-}" ]; then
  awk -F '\t' -v pattern="$ONLY" '$1 ~ pattern' "$cases" >"$cases.only"
  mv "$cases.only" "$cases"
  [ -s "$cases" ] || die "no workload matches $ONLY"
fi
mkdir -p "$work/run" "$work/result"
echo "differential: $(wc -l <"$cases") workloads, $jobs at a time" >&2
run_all &
pool_pid=$!
total=0
identical=0
different=0
files=0
bytes=0
while IFS=$'\t' read -r name _ _; do
  line_file="$work/result/$name.line"
  while [ ! -e "$line_file" ]; do
    if [ -e "$work/result/all.done" ] && [ ! -e "$line_file" ]; then
      echo "DIFFER     $name: the workload did not finish" >"$line_file"
      break
    fi
    sleep 0.05
  done
  cat "$line_file"
  total=$((total + 1))
  if grep -q '^identical' "$line_file"; then
    identical=$((identical + 1))
  else
    different=$((different + 1))
  fi
  if [ -e "$work/result/$name.size" ]; then
    read -r f b <"$work/result/$name.size"
    files=$((files + f))
    bytes=$((bytes + b))
  fi
done <"$cases"
wait "$pool_pid" || true
pool_pid=""

echo "differential: compared $files files, $((bytes / 1048576)) MiB per side; builds $build_time s, whole run $((SECONDS - start_time)) s"
echo "differential: $total workloads, $identical identical, $different differ"
[ "$different" -eq 0 ]

#!/usr/bin/env bash
# The speed figures in one run, each the median of ROUNDS rounds (3 by default):
#   - the engine against SQLite at 100k and 1M entries (--3m adds 3M): lookups, a full scan,
#     random and ordered inserts, deleting half, and compaction against VACUUM;
#   - a build of 20 files of 53 MB against `cp -r` of the same files, its copy phase against
#     `dd bs=16000`, its update phase against moving every block 1 KiB at a time;
#   - the tool itself building 200 files of 110 KB unattended, against 0.5 s;
#   - the tool's peak memory while it builds the 1 GB solution.
# The programs' own reports go to standard error; the figures end standard output:
#   ratio NAME VALUE    the peer's time over ours (above 1: we are faster)
#   growth NAME VALUE   our time for 1M entries over our time for 100k (n log n: about 12)
#   rss-1gb-kb N
# Usage: bash scripts/bench.sh [--3m]. Builds the release preset first; with BENCH_BIN set to
# a folder of programs already built, runs those instead. Work files live in a temporary
# folder, removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-3}
sizes="100000 1000000"
if [ "${1:-}" = "--3m" ]; then
  sizes="$sizes 3000000"
fi
if [ -n "${BENCH_BIN:-}" ]; then
  bin=$(cd "$BENCH_BIN" && pwd)
else
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j 4 >&2)
  bin=$root/build/release/bin
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
figures=$work/figures # one line per round and figure: NAME OURS PEER
: >"$figures"
note() { echo "bench: $*" >&2; }

# Shows a program's output on standard error and keeps its "figure NAME OURS PEER" lines,
# renamed by the optional sed script.
collect() {
  local rename=${1:-} line
  while IFS= read -r line; do
    printf '%s\n' "$line" >&2
    line=$(printf '%s' "$line" | sed -e 's/\x1b\[[0-9;]*m//g') # the benchmark's colours
    case $line in
      "figure "*) printf '%s\n' "${line#figure }" | sed -e "$rename" >>"$figures" ;;
    esac
  done
}

for round in $(seq "$rounds"); do
  note "round $round of $rounds: engine lookups and scan ($sizes)"
  "$bin/engine_bench" $sizes | collect
  note "round $round of $rounds: engine inserts, deletes and compaction ($sizes)"
  "$bin/engine_write_bench" $sizes | collect
done

note "the 1 GB build, $rounds rounds"
ROUNDS=$rounds "$bin/build_bench" 20 50 2>/dev/null |
  tee "$work/build.txt" |
  collect 's/^build /build-1gb /; s/^copy /copy-phase /; s/^update /update-floor /'
rss=$(awk '$1 == "peak-rss-kb" { print $2 }' "$work/build.txt")

# 200 files of 110 KB: the sample's primary file (400 bulk records) under 200 names, built
# unattended by a copy of the tool with the options the build benchmark uses.
note "200 files of 110 KB, $rounds builds by the tool"
small=$work/small
"$bin/vormtool" sample "$small/data" 400 >/dev/null
names=(Sales.qb5 Stock.qb5 Customers.qb5)
for i in $(seq -w 1 197); do
  cp "$small/data/Sales.qb5" "$small/data/Extra$i.qb5"
  names+=("Extra$i.qb5")
done
mkdir -p "$small/tool" "$small/config"
cp "$bin/zuzararur" "$small/tool/zuzararur"
{
  printf 'Version=1\r\n'
  for i in "${!names[@]}"; do
    if [ "$i" -eq 0 ]; then kind=Primary; else kind=Secondary; fi
    printf '%s File=%s\r\nRenamed File=Renamed%d.qb5\r\n' "$kind" "$small/data/${names[$i]}" "$i"
  done
  printf 'Binding Key=908172\r\nExtension=USR\r\nSolution Location=%s/out/\r\nAuto=1\r\n' "$small"
} >"$small/options.txt"
for round in $(seq "$rounds"); do
  rm -rf "$small/out"
  mkdir -p "$small/out"
  sync
  start=$(date +%s.%N)
  XDG_CONFIG_HOME="$small/config" "$small/tool/zuzararur" "$small/options.txt" 2>/dev/null
  end=$(date +%s.%N)
  awk -v start="$start" -v end="$end" 'BEGIN { print "small-files", end - start, 0.5 }' >>"$figures"
done

# The table, in a fixed order: medians over the rounds of the peer's time over ours, then of
# our time for 1M entries over our time for 100k.
awk -v rss="${rss:--1}" '
  function median(list, n,    sorted, i, j, t) {
    for (i = 1; i <= n; ++i) sorted[i] = list[i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  {
    n = ++count[$1]
    ratio[$1, n] = $2 > 0 ? $3 / $2 : 0
    ours[$1, n] = $2
  }
  END {
    split("lookup scan random-insert ordered-insert delete-half compact", engine, " ")
    split("100k 1m 3m", size, " ")
    names = 0
    for (w = 1; w in engine; ++w) for (z = 1; z in size; ++z) order[++names] = engine[w] "-" size[z]
    split("build-1gb copy-phase update-floor small-files", whole, " ")
    for (w = 1; w in whole; ++w) order[++names] = whole[w]
    for (k = 1; k <= names; ++k) {
      name = order[k]
      if (!(name in count)) continue
      for (i = 1; i <= count[name]; ++i) list[i] = ratio[name, i]
      printf "ratio %s %.2f\n", name, median(list, count[name])
    }
    for (w = 1; w in engine; ++w) {
      small = engine[w] "-100k"; big = engine[w] "-1m"
      if (!(small in count) || !(big in count)) continue
      n = count[small] < count[big] ? count[small] : count[big]
      for (i = 1; i <= n; ++i) list[i] = ours[small, i] > 0 ? ours[big, i] / ours[small, i] : 0
      printf "growth %s %.1f\n", engine[w], median(list, n)
    }
    printf "rss-1gb-kb %d\n", rss
  }' "$figures"

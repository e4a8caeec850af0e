#!/usr/bin/env bash
# Builds the bundled sample solution unattended with the native tool and shows what the
# solution folder holds. Usage: scripts/run-sample.sh BIN_FOLDER (holding zuzararur and
# vormtool). Everything is made in a temporary folder, removed again at the end; the tool
# runs from a copy there, so its options file and error log never land in BIN_FOLDER.
set -euo pipefail
bin=$(cd "${1:?usage: run-sample.sh BIN_FOLDER}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-sample.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tool" "$work/out" "$work/config"
cp "$bin/zuzararur" "$work/tool/zuzararur"

"$bin/vormtool" sample "$work/data" >/dev/null
data="$work/data"
cat >"$work/Sample Options.txt" <<OPTIONS
Version=1
Primary File=$data/Sales.qb5
Secondary File=$data/Stock.qb5
Secondary File=$data/Customers.qb5
Renamed File=Clients
Solution Name=Sales Solution
Binding Key=908172
Kiosk Mode=1
Remove Access=0
AddQBExtension=
Custom About=About Sales
Custom Help=Sales Help
Rename Script Menu=Reports
Extension=USR
Solution Location=$work/out/
Auto=1
OPTIONS

echo "== building the sample solution (Sales, Stock, Customers renamed to Clients; runtime USR)"
set +e
XDG_CONFIG_HOME="$work/config" "$work/tool/zuzararur" "$data/Sales.qb5" "$data/Stock.qb5" \
  "$data/Customers.qb5" "$work/Sample Options.txt" 2>&1 | sed 's/^/  /'
status=${PIPESTATUS[0]}
set -e
echo "== exit status: $status"
folder="$work/out/Sales Solution Folder"
if [ ! -d "$folder" ]; then
  echo "run-sample: no solution folder was made" >&2
  exit 1
fi
echo "== $(basename "$folder") holds:"
(cd "$folder" && ls -l | tail -n +2 | awk '{printf "  %10s  %s\n", $5, substr($0, index($0, $9))}')
for db in "$folder"/*.USR; do
  name=$(basename "$db")
  verdict=$("$bin/vormtool" check "$db" 2>&1 >/dev/null && echo sound || echo "damaged or unusable")
  echo "== $name: version $("$bin/vormtool" version "$db"), vormtool check: $verdict"
  echo "  options record [2, 77]:"
  echo "  $("$bin/vormtool" get "$db" 2,77)"
  echo "  references (name part, relative path):"
  "$bin/vormtool" dump "$db" | awk '
    /^    x[0-9a-f]+\/$/ { ref = $1 }
    /"NAME"\// { want = "name" } /"RPTH"\// { want = "path" }
    want != "" && /^ +1 = / { sub(/^[^"]*"/, ""); sub(/"$/, ""); printf "    %s %s: %s\n", ref, want, (want == "name" ? substr($0, 2) : $0); want = "" }'
done
echo "== error log:"
tr -d '\r' <"$work/tool/Error Log.txt" | sed -e '/^$/d' -e 's/^/  /'
exit "$status"

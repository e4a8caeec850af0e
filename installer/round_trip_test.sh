#!/usr/bin/env bash
# The installer's round trip under Wine, in a fresh prefix and on an X server of its own:
#   round_trip_test.sh SETUP.exe VERSION SETTINGS_VERSION "FILE|FILE|..."
# (FILE: what the installer puts into the program's folder.) A silent install; the
# installed Zuzararur.exe builds the sample that the installed vormtool.exe makes, and so
# does the installed zuzararur-cli.exe when the build has one; a silent
# uninstall; then exactly this: the installed files, the error log, the Start-menu entry
# and the Add/Remove Programs entry are gone, the user's options file and the settings key
# stay, and so does the folder that holds the options file. A second round without any file
# of the user's leaves no folder behind. Prints the sizes of the installer and of the
# installed files.
set -euo pipefail
setup=$1
version=$2
settings_version=$3
IFS='|' read -r -a installed_files <<<"$4"

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../cmake/script_checks.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zuz-installer.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine)

cleanup() {
  wineserver -k 2>/dev/null || true
  bash "$here/../cmake/xvfb.sh" stop "$work/display"
  rm -rf "$work"
}
trap cleanup EXIT

absent() { [ ! -e "$1" ]; }

# Runs a Windows program and waits until every process of the prefix has ended: the
# uninstaller runs from a copy of itself and returns at once.
run() {
  local status=0
  "$wine" "$@" || status=$?
  wineserver -w
  return $status
}

# A registry key's values as reg.exe lists them (Windows line ends dropped); fails when the
# key is absent.
reg_values() {
  "$wine" reg query "$1" 2>/dev/null | tr -d '\r'
}

bash "$here/../cmake/xvfb.sh" own "$work/display"
read -r DISPLAY _ <"$work/display"
export DISPLAY
run wineboot -i >/dev/null 2>&1

program_dir="$WINEPREFIX/drive_c/Program Files/Quillbase Zuzararur"
program='C:\Program Files\Quillbase Zuzararur'
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillbase Zuzararur Tool.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillbase Zuzararur'
settings_key="HKCU\\Software\\Quillbase\\Quillbase Zuzararur\\$settings_version"
cp "$setup" "$work/setup.exe"

echo "== round 1: install, build the sample, uninstall"
check "the silent install exits 0" run "$work/setup.exe" /S
for file in "${installed_files[@]}"; do
  check "installed: $file" test -f "$program_dir/$file"
done
listing=$(cd "$program_dir" && ls -1)
expected=$(printf '%s\n' "${installed_files[@]}" | LC_ALL=C sort)
check "the program's folder holds exactly the installed files" \
  test "$(LC_ALL=C sort <<<"$listing")" = "$expected"
check "the Start-menu shortcut exists" test -f "$shortcut"
check "the shortcut starts the installed program" \
  grep -qaF 'C:\Program Files\Quillbase Zuzararur\Zuzararur.exe' "$shortcut"
entry=$(reg_values "$uninstall_key" || true)
for value in "DisplayName    REG_SZ    Quillbase Zuzararur Tool" \
  "DisplayVersion    REG_SZ    $version" "Publisher    REG_SZ    The Zuzararur Tool developers" \
  "UninstallString    REG_SZ    \"$program\\Uninstall.exe\"" \
  "QuietUninstallString    REG_SZ    \"$program\\Uninstall.exe\" /S"; do
  check "Add/Remove Programs: $value" grep -qF "$value" <<<"$entry"
done
size_kb=$(sed -n 's/^ *EstimatedSize *REG_DWORD *0x\([0-9a-f]*\)$/\1/p' <<<"$entry")
actual_kb=$(du -sk --apparent-size "$program_dir" | cut -f 1)
check "Add/Remove Programs: EstimatedSize $((16#${size_kb:-0})) KB for $actual_kb KB installed" \
  test $((16#${size_kb:-0} * 10)) -ge $((actual_kb * 9)) -a $((16#${size_kb:-0} * 10)) -le $((actual_kb * 11))
echo "sizes: installer $(stat -c %s "$setup") bytes; installed:"
(cd "$program_dir" && stat -c '  %10s  %n' -- *)

# The installed programs at work: vormtool makes the sample, the tool builds it unattended.
mkdir -p "$work/out"
data=$(windows_path "$work/data")
check "the installed vormtool.exe makes the sample" run "$program\\vormtool.exe" sample "$data"
printf '%s\r\n' "Version=1" "Primary File=$data\\Sales.qb5" "Secondary File=$data\\Stock.qb5" \
  "Secondary File=$data\\Customers.qb5" "Solution Location=$(windows_path "$work/out")\\" \
  "Auto=1" >"$work/options.txt"
status=0
run "$program\\Zuzararur.exe" "$data\\Sales.qb5" "$data\\Stock.qb5" "$data\\Customers.qb5" \
  "$(windows_path "$work/options.txt")" || status=$?
check "the installed Zuzararur.exe builds unattended (exit 1, the program's success)" \
  test "$status" = 1
for file in Sales.qb5 Stock.qb5 Customers.qb5; do
  check "the solution folder holds $file" test -f "$work/out/Sales Solution Folder/$file"
done
check "the tool wrote its error log beside itself" test -f "$program_dir/Error Log.txt"
if [[ " ${installed_files[*]} " == *" zuzararur-cli.exe "* ]]; then
  # The console twin, from the sample's folder with relative paths: exit 0 and the new
  # folder's path alone on standard output, beside the first one ("1-" rule).
  status=0
  out=$(cd "$work/data" && run "$program\\zuzararur-cli.exe" Sales.qb5 Stock.qb5 Customers.qb5 \
    ../options.txt 2>"$work/cli-stderr.txt") || status=$?
  check "the installed zuzararur-cli.exe builds unattended (exit 0)" test "$status" = 0
  check "zuzararur-cli.exe prints the solution folder" \
    test "$(tr -d '\r' <<<"$out")" = "$(windows_path "$work/out")\\1-Sales Solution Folder"
  check "zuzararur-cli.exe made it" test -f "$work/out/1-Sales Solution Folder/Sales.qb5"
fi

# What the user made: an options file the wizard would write, and the settings.
printf 'Version=1\r\nAuto=0\r\n' >"$program_dir/Sales Solution Options.txt"
run reg add "$settings_key" /v ShowWelcome /t REG_DWORD /d 0 /f >/dev/null

check "the silent uninstall exits 0" run "$program\\Uninstall.exe" /S
for file in "${installed_files[@]}" "Error Log.txt"; do
  check "removed: $file" absent "$program_dir/$file"
done
check "removed: the Start-menu shortcut" absent "$shortcut"
check "removed: the Add/Remove Programs entry" eval '! reg_values "$uninstall_key" >/dev/null'
check "kept: the folder, holding only the user's options file" \
  test "$(cd "$program_dir" && ls -1)" = "Sales Solution Options.txt"
check "kept: the settings key" eval 'reg_values "$settings_key" | grep -q ShowWelcome'

echo "== round 2: install and uninstall with nothing of the user's in the folder"
rm "$program_dir/Sales Solution Options.txt"
check "the silent install exits 0" run "$work/setup.exe" /S
check "the error log of a run is there to remove" eval 'printf "x\r\n" >"$program_dir/Error Log.txt"'
check "the silent uninstall exits 0" run "$program\\Uninstall.exe" /S
check "removed: the program's folder" absent "$program_dir"
check "removed: the Start-menu shortcut" absent "$shortcut"

if [ "$failures" -eq 0 ]; then
  echo "installer round trip: passed"
else
  echo "installer round trip: $failures checks FAILED"
  exit 1
fi

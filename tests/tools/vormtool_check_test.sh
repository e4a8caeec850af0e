#!/bin/sh
# vormtool check on patched copies of a new database: a magic text that differs where no
# check looks is a note line and still exits 0; a header the version check refuses is
# damage and exits 1.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
# patch FILE OFFSET CHARACTER: one byte overwritten in place.
patch() {
  printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null || fail "patch $1"
}
# verdict FILE: runs the check; sets out and code.
verdict() {
  out=$("$tool" check "$1" 2>&1)
  code=$?
}

"$tool" create "$dir/new.qb5" || fail "vormtool create"
verdict "$dir/new.qb5"
[ "$code" -eq 0 ] || fail "a new database: exit $code: $out"
case $out in *note:*) fail "a new database has notes: $out" ;; esac

cp "$dir/new.qb5" "$dir/noted.qb5"
patch "$dir/noted.qb5" 3097 B  # block 2's version entry: "VORM3016AUG95" -> "VORM3016BUG95"
verdict "$dir/noted.qb5"
[ "$code" -eq 0 ] || fail "a magic text with another letter: exit $code: $out"
case $out in *"note: block 2: the version entry"*) ;; *) fail "no note: $out" ;; esac
case $out in *"no damage found"*) ;; *) fail "not reported sound: $out" ;; esac

cp "$dir/new.qb5" "$dir/refused.qb5"
patch "$dir/refused.qb5" 525 X  # the header's small database: "VORM" -> "XORM"
verdict "$dir/refused.qb5"
[ "$code" -eq 1 ] || fail "a header the version check refuses: exit $code: $out"
case $out in *"the version check refuses the file: 10021"*) ;; *) fail "no finding: $out" ;; esac
echo "vormtool check: verdicts as expected"

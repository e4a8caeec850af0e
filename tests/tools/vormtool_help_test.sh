#!/bin/sh
# vormtool's help and version: asked for, they go to standard output with status 0; a
# wrong command line gets the usage on standard error with status 2.
set -u
tool=$1
version=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
# run ARGS...: sets out, err and code.
run() {
  out=$("$tool" "$@" 2>"$dir/err")
  code=$?
  err=$(cat "$dir/err")
}

for asked in --help -h help; do
  run "$asked"
  [ "$code" -eq 0 ] || fail "$asked: exit $code"
  [ -z "$err" ] || fail "$asked wrote to standard error: $err"
  case $out in "usage: vormtool"*"vormtool check "*"exit status"*) ;;
    *) fail "$asked: $out" ;; esac
done

run help dump
[ "$code" -eq 0 ] || fail "help dump: exit $code"
case $out in "usage: vormtool dump "*) ;; *) fail "help dump: $out" ;; esac
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "help dump: more than its line: $out"

run --version
[ "$code" -eq 0 ] && [ "$out" = "vormtool $version" ] && [ -z "$err" ] ||
  fail "--version: exit $code: $out / $err"

for wrong in "help nosuchverb" --bogus ""; do
  # shellcheck disable=SC2086 # the words are split on purpose
  run $wrong
  [ "$code" -eq 2 ] || fail "'$wrong': exit $code"
  [ -z "$out" ] || fail "'$wrong' wrote to standard output: $out"
  case $err in *"usage: vormtool"*) ;; *) fail "'$wrong': no usage: $err" ;; esac
done
echo PASS

# Sourced by the test scripts that run Windows programs under Wine: a check that says "ok"
# or "FAILED" for each thing tested and counts the failures in $failures (the script ends
# with the count), and a path of this system as a Windows program names it (drive Z:).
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

windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

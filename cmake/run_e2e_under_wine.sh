#!/bin/sh
# Runs the end-to-end tests against matris.exe under Wine, in the one Wine
# prefix that the CTest tests of the Windows group share (wine_prefix.sh):
#   run_e2e_under_wine.sh setup RECORD
#   run_e2e_under_wine.sh run RECORD E2E_TEST_BINARY MATRIS_EXE GTEST_FILTER
#   run_e2e_under_wine.sh remove RECORD
# setup makes the prefix and writes the name of its folder into the file
# RECORD; run runs the tests that the filter picks in it, beside other runs
# at the same time; remove ends the prefix's wineserver and removes its folder
# and RECORD. A setup first removes what an earlier run of the same RECORD
# left behind.
# MATRIS_WINDOWS_RECORDER names command_line_recorder.exe, the stand-in for a
# command interpreter that the Windows* tests start through COMSPEC, and
# MATRIS_WINDOWS_LAUNCHER handle_launcher.exe, which starts matris.exe with
# standard handles that a Unix parent cannot make.
# With MATRIS_REQUIRE_WINDOWS set, a run in which a test skips fails.
set -eu
verb=${1:?names no verb: setup, run or remove}
record=${2:?names no record file}
. "$(dirname "$0")/wine_prefix.sh"

# The registry's ComSpec is removed so that COMSPEC reaches the program
# exactly as each test sets it (Wine otherwise puts the registry value back).
setup() {
  make_wine_prefix "$record"
  if ! wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v ComSpec /f \
    >/dev/null 2>&1; then
    echo "run_e2e_under_wine.sh: could not remove ComSpec from the Wine prefix's registry" >&2
    exit 1
  fi
  echo "Wine prefix $WINEPREFIX ready in $(($(date +%s) - started)) s ($(wine --version))"
}

run() {
  tests=$1
  exe=$2
  filter=$3
  for file in "$tests" "$exe" "${MATRIS_WINDOWS_RECORDER:?names no command_line_recorder.exe}" \
    "${MATRIS_WINDOWS_LAUNCHER:?names no handle_launcher.exe}"; do
    [ -f "$file" ] || { echo "run_e2e_under_wine.sh: no $file" >&2; exit 1; }
  done
  # The tests start the programs from working directories of their own.
  tests=$(realpath "$tests")
  exe=$(realpath "$exe")
  # A filter that matches nothing would pass without testing anything.
  count=$("$tests" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ' || true)
  if [ "$count" -eq 0 ]; then
    echo "run_e2e_under_wine.sh: no test matches $filter" >&2
    exit 1
  fi
  enter_wine_prefix "$record"
  # The output is kept to look for skipped tests; the status travels in a
  # file. Both stay in the prefix's folder, which the removal takes, also
  # when the run is killed.
  mkdir -p "$work/runs"
  run_dir=$(mktemp -d "$work/runs/run.XXXXXX")
  {
    status=0
    MATRIS_LAUNCHER=wine MATRIS_PROGRAM="$exe" MATRIS_E2E_TIMEOUT=${MATRIS_E2E_TIMEOUT:-30} \
      "$tests" --gtest_filter="$filter" || status=$?
    echo "$status" >"$run_dir/status"
  } | tee "$run_dir/tests.log"
  status=$(cat "$run_dir/status")
  required=${MATRIS_REQUIRE_WINDOWS:-0}
  if [ "$status" -eq 0 ] && [ "$required" != 0 ] && grep -q '^\[  SKIPPED \]' "$run_dir/tests.log"; then
    echo "run_e2e_under_wine.sh: MATRIS_REQUIRE_WINDOWS is set, but tests were skipped" >&2
    status=1
  fi
  rm -rf "$run_dir"
  exit "$status"
}

case $verb in
  setup) setup ;;
  run)
    shift 2
    [ $# -eq 3 ] || { echo "run_e2e_under_wine.sh: run needs E2E_TEST_BINARY MATRIS_EXE GTEST_FILTER" >&2; exit 1; }
    run "$@"
    ;;
  remove) remove_wine_prefix "$record" ;;
  *)
    echo "run_e2e_under_wine.sh: unknown verb $verb" >&2
    exit 1
    ;;
esac

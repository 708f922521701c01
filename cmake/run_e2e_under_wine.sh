#!/bin/sh
# Runs the end-to-end tests against matris.exe under Wine.
#   run_e2e_under_wine.sh E2E_TEST_BINARY MATRIS_EXE [gtest filter]
# MATRIS_WINDOWS_RECORDER names command_line_recorder.exe, the stand-in for a
# command interpreter that the Windows* tests start through COMSPEC, and
# MATRIS_WINDOWS_LAUNCHER handle_launcher.exe, which starts matris.exe with
# standard handles that a Unix parent cannot make.
# With MATRIS_REQUIRE_WINDOWS set, a test that skips fails the run.
# The Wine prefix is private to this run, made once in a temporary folder
# (wine_prefix.sh).
# Its registry ComSpec is removed so that COMSPEC reaches the program exactly
# as each test sets it (Wine otherwise puts the registry value back).
set -eu
tests=$1
exe=$2
filter=${3:-Redirected*:Handles*:Windows*}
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
. "$(dirname "$0")/wine_prefix.sh"
if ! wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v ComSpec /f \
  >/dev/null 2>&1; then
  echo "run_e2e_under_wine.sh: could not remove ComSpec from the Wine prefix's registry" >&2
  exit 1
fi
echo "Wine prefix $WINEPREFIX ready in $(($(date +%s) - started)) s ($(wine --version))"
# The output is kept to look for skipped tests; the status travels in a file.
{
  status=0
  MATRIS_LAUNCHER=wine MATRIS_PROGRAM="$exe" MATRIS_E2E_TIMEOUT=${MATRIS_E2E_TIMEOUT:-30} \
    "$tests" --gtest_filter="$filter" || status=$?
  echo "$status" >"$work/status"
} | tee "$work/tests.log"
status=$(cat "$work/status")
required=${MATRIS_REQUIRE_WINDOWS:-0}
if [ "$status" -eq 0 ] && [ "$required" != 0 ] && grep -q '^\[  SKIPPED \]' "$work/tests.log"; then
  echo "run_e2e_under_wine.sh: MATRIS_REQUIRE_WINDOWS is set, but tests were skipped" >&2
  status=1
fi
exit "$status"

#!/bin/sh
# Runs one Windows test program under Wine, in a Wine prefix of its own made
# in a temporary folder, and exits with the program's status.
#   run_program_under_wine.sh PROGRAM.exe [ARGUMENT...]
set -eu
program=$(realpath "$1")
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/matris-wine.XXXXXX")
# Wine's server socket, its prefix and what its set-up writes under the
# user's home stay inside the run's own folder; winemenubuilder is not
# started at all.
mkdir "$work/tmp" "$work/home"
export TMPDIR="$work/tmp" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log" >&2
  echo "run_program_under_wine.sh: wineboot could not make the Wine prefix" >&2
  exit 1
fi
status=0
wine "$program" "$@" || status=$?
exit "$status"

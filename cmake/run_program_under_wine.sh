#!/bin/sh
# Runs one Windows test program under Wine, in a Wine prefix private to the
# run (wine_prefix.sh), and exits with the program's status.
#   run_program_under_wine.sh PROGRAM.exe [ARGUMENT...]
set -eu
program=$(realpath "$1")
shift
. "$(dirname "$0")/wine_prefix.sh"
status=0
wine "$program" "$@" || status=$?
exit "$status"

#!/bin/sh
# Runs one Windows test program under Wine, in the Wine prefix that the file
# RECORD names (wine_prefix.sh), and exits with the program's status.
#   run_program_under_wine.sh RECORD PROGRAM.exe [ARGUMENT...]
set -eu
record=$1
program=$(realpath "$2")
shift 2
. "$(dirname "$0")/wine_prefix.sh"
enter_wine_prefix "$record"
status=0
wine "$program" "$@" || status=$?
exit "$status"

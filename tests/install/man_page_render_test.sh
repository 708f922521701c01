#!/bin/sh
# The manual page renders without a single warning, with groff itself and
# through man -l, and the rendered page shows every section.
#   man_page_render_test.sh PAGE SCRATCH_DIR
# Exits with 77 (skipped) when groff is not installed.
. "$(dirname "$0")/common.sh"
page=$1
scratch=$2

if ! command -v groff >/dev/null 2>&1; then
  echo "SKIPPED: groff is not installed (Debian package groff-base)"
  exit 77
fi
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
status=0

# Every warning category on.
groff -man -Tutf8 -ww -z "$page" 2>"$scratch/groff.err"
if [ -s "$scratch/groff.err" ]; then
  echo "groff -man -Tutf8 -ww warns:"
  cat "$scratch/groff.err"
  status=1
fi

if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 MAN_KEEP_FORMATTING= LC_ALL=C.UTF-8 man --warnings=all -l "$page" >"$scratch/page.txt" 2>"$scratch/man.err"
  if [ -s "$scratch/man.err" ]; then
    echo "man -l warns:"
    cat "$scratch/man.err"
    status=1
  fi
  rendered="$scratch/page.txt"
else
  echo "man is not installed (Debian package man-db): the page is rendered with groff only"
  groff -man -Tutf8 -P-cbou "$page" >"$scratch/page.txt" 2>/dev/null
  rendered="$scratch/page.txt"
fi

for heading in NAME SYNOPSIS DESCRIPTION INPUT PAUSE "EXIT STATUS" DIAGNOSTICS ENVIRONMENT EXAMPLES BUGS AUTHOR \
  "SEE ALSO"; do
  if ! grep -qx "$heading" "$rendered"; then
    echo "the rendered page has no section $heading"
    status=1
  fi
done
# The NAME line as mandb indexes it: `whatis matris` shows the 2x2 and
# `apropos matrix` finds the page.
if command -v lexgrog >/dev/null 2>&1; then
  indexed=$(lexgrog "$page")
  echo "indexed as: $indexed"
  case $indexed in
    *'"matris - '*2x2*) ;;
    *) echo "whatis would not show \"2x2\" for matris"; status=1 ;;
  esac
  case $indexed in
    *'"matris - '*[Mm]atrix*) ;;
    *) echo "apropos matrix would not find the page"; status=1 ;;
  esac
fi

# A line past the width means that something could not be broken.
width=$(LC_ALL=C.UTF-8 wc -L <"$rendered")
if [ "$width" -gt 80 ]; then
  echo "the rendered page has lines of $width columns, more than 80"
  status=1
fi
exit $status

#!/bin/sh
# lintian on the Debian package that deb_package_test.sh made: no error and
# no warning (informational tags and pedantic ones are shown, not failed).
#   lintian_test.sh PACKAGE_DIR
# Exits with 77 (skipped) when lintian is not installed, or a tool without
# which the package cannot be made (deb_package_test.sh skips then too).
packages=$1

. "$(dirname "$0")/common.sh"
skip_without "lintian cannot check the package here" \
  lintian:lintian dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file readelf:binutils
set -- "$packages"/matris_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "FAILED: no single package in $packages to check (deb_package_installs_and_runs makes it)"
  exit 1
fi
echo "lintian $(lintian --version | sed 's/^Lintian v//') on $(basename "$1"):"
report="$packages/lintian.txt"
# lintian keeps caches in TMPDIR and leaves them there: a folder of this
# test's own, removed afterwards.
work="$packages/lintian-tmp"
rm -rf "$work" && mkdir -p "$work" || exit 1
TMPDIR="$work" lintian --info --display-info --fail-on error,warning "$1" >"$report" 2>&1
status=$?
rm -rf "$work"
# Run as root (in a container), lintian says so; that note is no finding.
grep -v '^running with root privileges is not recommended!$' "$report"
if [ $status -ne 0 ]; then
  echo "FAILED: lintian reports errors or warnings (status $status)"
  exit 1
fi
echo "ok: no error and no warning"

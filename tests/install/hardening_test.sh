#!/bin/sh
# The program is linked as distributions ship it:
#   dynamic: the C library is the only shared library it needs, and it is
#            position-independent, with full RELRO and immediate binding;
#   static:  no interpreter and no shared library at all.
# Either way the stack protector is in.
#   hardening_test.sh PROGRAM dynamic|static
# Exits with 77 (skipped) when readelf is not installed.
set -u
program=$1
link=$2

if ! command -v readelf >/dev/null 2>&1; then
  echo "SKIPPED: readelf is not installed (Debian package binutils)"
  exit 77
fi
fail() {
  echo "FAILED: $*"
  exit 1
}
status=0
check() {
  if eval "$2"; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    status=1
  fi
}

readelf -dW "$program" >hardening-dynamic.txt 2>/dev/null || fail "readelf cannot read $program"
readelf -lW "$program" >hardening-segments.txt || fail "readelf cannot read $program"
readelf -hW "$program" >hardening-header.txt || fail "readelf cannot read $program"
readelf -sW "$program" >hardening-symbols.txt || fail "readelf cannot read $program"
grep -E 'NEEDED|FLAGS|Type:' hardening-dynamic.txt hardening-header.txt
grep -E 'INTERP|GNU_RELRO' hardening-segments.txt

check "the stack protector is in" "grep -q '__stack_chk_fail' hardening-symbols.txt"
check "full RELRO" "grep -q GNU_RELRO hardening-segments.txt"
case $link in
  dynamic)
    needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' hardening-dynamic.txt | tr '\n' ' ')
    check "the C library is the only shared library needed (needed: $needed)" "[ '$needed' = 'libc.so.6 ' ]"
    check "position-independent" "grep -q 'Type: *DYN' hardening-header.txt && grep -q 'FLAGS_1.*PIE' hardening-dynamic.txt"
    check "immediate binding" "grep -q 'FLAGS.*BIND_NOW' hardening-dynamic.txt && grep -q 'FLAGS_1.*NOW' hardening-dynamic.txt"
    ;;
  static)
    check "no interpreter" "! grep -q INTERP hardening-segments.txt"
    check "no shared library" "! grep -q NEEDED hardening-dynamic.txt"
    ;;
  *) fail "unknown link $link" ;;
esac
exit $status

#!/bin/sh
# Cross-builds the Windows program in a scratch tree, makes its .zip with
# cpack (the same bytes in any time zone) and checks what it holds: matris.exe, a 32-bit console program,
# README.txt and LICENSE.txt, plain text whose every line ends in CR LF.
#   windows_zip_test.sh CMAKE CPACK SOURCE_DIR SCRATCH_DIR
# Exits with 77 (skipped) when the mingw-w64 cross compiler is not installed.
. "$(dirname "$0")/common.sh"
cmake=$1
cpack=$2
source=$3
scratch=$4
toolchain="$source/cmake/toolchain-i686-mingw.cmake"

if [ ! -f "$toolchain" ]; then
  echo "SKIPPED: no toolchain file $toolchain"
  exit 77
fi
if ! command -v i686-w64-mingw32-g++-win32 >/dev/null 2>&1 && ! command -v i686-w64-mingw32-g++ >/dev/null 2>&1; then
  echo "SKIPPED: the cross compiler is not installed (Debian package g++-mingw-w64-i686)"
  exit 77
fi

rm -rf "$scratch" && mkdir -p "$scratch/unpacked" || fail "no scratch directory $scratch"
"$cmake" -S "$source" -B "$scratch/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; fail "the cross build does not configure"; }
"$cmake" --build "$scratch/build" -j 4 >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "the cross build fails"; }
# Packed twice, in time zones 14 hours apart: the entries' DOS times must
# not follow the packer's zone.
for zone in UTC0 XST-14; do
  TZ=$zone "$cpack" --config "$scratch/build/CPackConfig.cmake" -G ZIP -B "$scratch/packages-$zone" \
    >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    fail "cpack could not build the .zip"
  }
done
set -- "$scratch"/packages-UTC0/matris-*-win32.zip
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single matris-*-win32.zip: $(ls "$scratch/packages-UTC0")"
zip=$1
echo "package: $(basename "$zip")"
cmp "$zip" "$scratch/packages-XST-14/$(basename "$zip")" || fail "the .zip packed in another time zone differs"
(cd "$scratch/unpacked" && "$cmake" -E tar xf "$zip") || fail "the .zip does not unpack"

# Exactly the program, its README and its licence, in one folder named
# after the package.
top=$(basename "$zip" .zip)
(cd "$scratch/unpacked" && find . -type f | sort) >"$scratch/files"
printf './%s/LICENSE.txt\n./%s/README.txt\n./%s/matris.exe\n' "$top" "$top" "$top" >"$scratch/expected-files"
cmp -s "$scratch/files" "$scratch/expected-files" || {
  echo "the .zip holds:"
  cat "$scratch/files"
  fail "the .zip does not hold exactly $top/matris.exe, $top/README.txt and $top/LICENSE.txt"
}
# In this order, each owned by user 0 and group 0, whatever the order of the
# packer's folder and whoever packed it.
entries=$("$cmake" -E tar tvf "$zip" | awk '{ print $2, $3, $NF }')
expected=$(printf '0 0 %s/matris.exe\n0 0 %s/README.txt\n0 0 %s/LICENSE.txt' "$top" "$top" "$top")
[ "$entries" = "$expected" ] || fail "the .zip's entries are, as owner, group and name: $entries"

# The program's kind, from its PE header rather than from the words of one
# version of `file`: the MZ header's e_lfanew (at 0x3c) points to "PE\0\0",
# followed by the COFF header, whose machine is i386 (0x14c), and the
# optional header, whose magic is PE32 (0x10b) and subsystem, 68 bytes in,
# the console's (3).
exe="$scratch/unpacked/$top/matris.exe"
# The little-endian unsigned number of $2 bytes at offset $1 of the program.
number_at() {
  od -An -tu"$2" -j "$1" -N "$2" --endian=little "$exe" | tr -d ' '
}
[ "$(head -c 2 "$exe")" = MZ ] || fail "matris.exe is no Windows program: no MZ header"
pe=$(number_at 60 4)
[ -n "$pe" ] && [ "$(od -An -tx1 -j "$pe" -N 4 "$exe" | tr -d ' ')" = 50450000 ] ||
  fail "matris.exe is no Windows program: no PE signature where its MZ header points ($pe)"
machine=$(number_at $((pe + 4)) 2)
magic=$(number_at $((pe + 24)) 2)
subsystem=$(number_at $((pe + 24 + 68)) 2)
echo "matris.exe: machine $(printf '0x%x' "$machine"), optional header $(printf '0x%x' "$magic"), subsystem $subsystem"
[ "$machine" -eq 332 ] && [ "$magic" -eq 267 ] && [ "$subsystem" -eq 3 ] ||
  fail "matris.exe is not a 32-bit console program for Windows (i386 0x14c, PE32 0x10b, subsystem 3)"
# What file(1) says, for the log.
if command -v file >/dev/null 2>&1; then
  echo "file: $(file -b "$exe")"
fi

# Each text: plain ASCII, every line ended by CR LF, no bare CR or LF.
check_text() {
  text=$1
  lines=$(tr -cd '\n' <"$text" | wc -c)
  crlf=$(grep -c "$(printf '\r')\$" "$text")
  crs=$(tr -cd '\r' <"$text" | wc -c)
  [ "$lines" -gt 10 ] || fail "$(basename "$text") has only $lines lines"
  [ "$crlf" -eq "$lines" ] && [ "$crs" -eq "$lines" ] ||
    fail "$(basename "$text") has $lines lines, $crlf ending in CR LF and $crs CR bytes"
  [ "$(tail -c 2 "$text" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$(basename "$text") does not end with CR LF"
  LC_ALL=C grep -q '[^ -~[:cntrl:]]' "$text" && fail "$(basename "$text") is not plain ASCII text"
  grep -q '@' "$text" && fail "$(basename "$text") holds an unreplaced @VARIABLE@"
  echo "ok: $(basename "$text"), $lines lines ended by CR LF"
}
readme="$scratch/unpacked/$top/README.txt"
licence="$scratch/unpacked/$top/LICENSE.txt"
check_text "$readme"
check_text "$licence"
grep -q 'matris.exe' "$readme" || fail "README.txt does not name matris.exe"
tr -d '\r' <"$licence" | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not LICENSE"
echo "ok: $top.zip holds matris.exe, README.txt and LICENSE.txt"

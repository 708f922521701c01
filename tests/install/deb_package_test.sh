#!/bin/sh
# Builds the Debian package from this build tree, unpacks it into a scratch
# root as dpkg would install it, and runs the installed program through short
# redirected dialogues, checking the product rows it prints; its
# Installed-Size is what dpkg-gencontrol counts for the unpacked files.
#   deb_package_test.sh CPACK BUILD_DIR SCRATCH_DIR VERSION SOURCE_DIR
# Exits with 77 (skipped) when a tool that cpack or this test needs to make or
# read the package is not installed. It changes nothing on the machine: apt
# only simulates, and the package is unpacked into the scratch root.
cpack=$1
build=$2
scratch=$3
version=$4
build_source=$5

# cpack needs file and dpkg-shlibdeps for the package's Depends.
. "$(dirname "$0")/common.sh"
skip_without "the Debian package cannot be made and read here" \
  dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file readelf:binutils

rm -rf "$scratch" && mkdir -p "$scratch/packages" "$scratch/root" || fail "no scratch directory $scratch"
# Packed under a umask that lets the group write, and again under the usual
# one and one that closes everything to the group and others: none of them
# may show.
for mask in 002 022 077; do
  packages="$scratch/packages"
  [ $mask = 002 ] || packages="$scratch/packages-$mask"
  (umask $mask && LC_ALL=C.UTF-8 "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$packages") \
    >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    fail "cpack could not build the package under umask $mask"
  }
done
set -- "$scratch"/packages/matris_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single matris_*.deb: $(ls "$scratch/packages")"
deb=$1
name=$(basename "$deb")
echo "package: $name"
for mask in 022 077; do
  cmp "$deb" "$scratch/packages-$mask/$name" || fail "$name packed under umask $mask differs from the one of umask 002"
done
echo "ok: packed under umasks 002, 022 and 077, the package is the same"
# The README's cpack line, run where the locale is C into a folder whose
# name holds characters beyond ASCII (cpack cannot name such files in the C
# locale: the line sets a UTF-8 one), makes the same package.
readme_line=$(grep -E '^(LC_ALL=[^ ]+ )?cpack --config build/CPackConfig.cmake -B build/packages$' "$build_source/README.md")
[ -n "$readme_line" ] || fail "the README has no line 'cpack --config build/CPackConfig.cmake -B build/packages'"
setting=${readme_line%%cpack *}
folder="$scratch/çıktı paketleri"
# shellcheck disable=SC2086
(export LC_ALL=C && env $setting "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$folder") \
  >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  fail "the README's line '$readme_line' fails under LC_ALL=C in $folder"
}
cmp "$deb" "$folder/$name" || fail "the README's cpack line under LC_ALL=C makes another package"
echo "ok: the README's line '$readme_line' packs the same package under LC_ALL=C in '$folder'"
# Its folders 0755, the program 0755, its other files 0644.
dpkg-deb --contents "$deb" | awk '{ print $1, $NF }' >"$scratch/modes"
awk '{ print $1 }' "$scratch/modes" | sort | uniq -c
! grep -Ev '^(drwxr-xr-x \./.*/|-rwxr-xr-x \./usr/bin/matris|-rw-r--r-- \./.*[^/])$' "$scratch/modes" | grep . ||
  fail "these entries of the package have other modes than 0755 (folders and the program) and 0644"

# Its ar members as dpkg-deb writes them: mode 0644, owned by root.
if command -v ar >/dev/null 2>&1; then
  ar tv "$deb" >"$scratch/members"
  cat "$scratch/members"
  ! grep -v '^rw-r--r-- 0/0 ' "$scratch/members" | grep -q . || fail "an ar member is not 0644 root/root"
fi

# The control fields that apt needs and shows.
dpkg-deb --field "$deb" Package Version Architecture Maintainer Section Depends Description >"$scratch/control"
cat "$scratch/control"
[ "$(dpkg-deb --field "$deb" Package)" = matris ] || fail "the package is not named matris"
[ "$(dpkg-deb --field "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "no $field field"
done

# Its files: the program, the compressed manual page, the copyright and the
# changelog, nothing under /usr/local.
dpkg-deb --contents "$deb" >"$scratch/contents"
for file in usr/bin/matris usr/share/man/man1/matris.1.gz usr/share/doc/matris/copyright \
  usr/share/doc/matris/changelog.gz; do
  grep -q " \./$file\$" "$scratch/contents" || fail "no /$file in the package"
done
! grep -q '/usr/local' "$scratch/contents" || fail "the package installs under /usr/local"

# apt accepts it as it stands (a simulated install changes nothing), also
# where this version or another is installed already.
if command -v apt-get >/dev/null 2>&1; then
  apt-get install --simulate --reinstall "$deb" >"$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log"
    fail "apt-get would not install the package"
  }
  grep -q '^Inst matris ' "$scratch/apt.log" || { cat "$scratch/apt.log"; fail "apt-get would not install matris"; }
fi

dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
program="$scratch/root/usr/bin/matris"
[ -x "$program" ] || fail "the installed program is not executable"
# A dynamically linked program needs the C library it was linked with.
if readelf -d "$program" 2>/dev/null | grep -q '(NEEDED)'; then
  dpkg-deb --field "$deb" Depends | grep -q 'libc6' || fail "Depends does not name the C library"
fi
# Installed-Size as dpkg-gencontrol counts the unpacked files: each regular
# file and symbolic link in KiB, rounded up, 1 KiB for each other object,
# the root among them; not what the file system gives its directories.
counted=$(find "$scratch/root" -printf '%y %s\n' |
  awk '$1 == "f" || $1 == "l" { kib += int(($2 + 1023) / 1024); next } { kib += 1 } END { print kib }')
[ "$(dpkg-deb --field "$deb" Installed-Size)" = "$counted" ] ||
  fail "Installed-Size is $(dpkg-deb --field "$deb" Installed-Size), but its files take $counted KiB as dpkg-gencontrol counts them"
gzip -dc "$scratch/root/usr/share/man/man1/matris.1.gz" | cmp -s - "$build_source/man/matris.1" ||
  fail "the installed manual page is not man/matris.1"
gzip -dc "$scratch/root/usr/share/doc/matris/changelog.gz" | cmp -s - "$build_source/CHANGELOG.md" ||
  fail "the installed changelog is not CHANGELOG.md"
head -n 1 "$scratch/root/usr/share/doc/matris/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$scratch/root/usr/share/doc/matris/copyright" || fail "the copyright file names no licence"

# The 32-bit two's-complement value of a 64-bit shell integer.
wrap32() {
  w=$(( (($1 % 4294967296) + 4294967296) % 4294967296 ))
  [ $w -gt 2147483647 ] && w=$((w - 4294967296))
  echo $w
}

# One dialogue: the eight elements, then an empty reply to the pause.
# Expected rows are computed here with the shell's arithmetic.
check_dialogue() {
  a11=$1 a12=$2 a21=$3 a22=$4 b11=$5 b12=$6 b21=$7 b22=$8
  printf '%s\n' "$@" "" >"$scratch/input"
  "$program" <"$scratch/input" >"$scratch/output" 2>"$scratch/errors"
  status=$?
  [ $status -eq 0 ] || { cat "$scratch/errors"; fail "exit status $status for $*"; }
  [ ! -s "$scratch/errors" ] || { cat "$scratch/errors"; fail "errors reported for $*"; }
  row1=$(printf '[%11d%12d]' "$(wrap32 $((a11 * b11 + a12 * b21)))" "$(wrap32 $((a11 * b12 + a12 * b22)))")
  row2=$(printf '[%11d%12d]' "$(wrap32 $((a21 * b11 + a22 * b21)))" "$(wrap32 $((a21 * b12 + a22 * b22)))")
  tr -d '\r' <"$scratch/output" >"$scratch/output.lf"
  grep '^\[' "$scratch/output.lf" >"$scratch/rows"
  printf '%s\n%s\n' "$row1" "$row2" >"$scratch/expected"
  if ! cmp -s "$scratch/rows" "$scratch/expected"; then
    echo "for the elements $*, expected:"
    cat "$scratch/expected"
    echo "and the installed program printed:"
    cat "$scratch/rows"
    fail "wrong product rows"
  fi
  echo "ok: $* -> $row1 $row2"
}
check_dialogue 1 2 3 4 5 6 7 8
check_dialogue -3 17 250 0 9 -41 1000 6
check_dialogue 2147483 -1 0 1 1000 7 -99999 5
check_dialogue 2147483647 65536 -2147483648 -1 2 65536 1 -7

# An error still ends the installed program with its report and status 1.
printf 'abc\n' | "$program" >/dev/null 2>"$scratch/errors"
status=$?
[ $status -eq 1 ] || fail "exit status $status after a bad value"
tr -d '\r' <"$scratch/errors" | grep -qxF 'run-time error F6101: READ(CON)' || fail "no report of 6101"
echo "ok: the installed program reports a bad value"

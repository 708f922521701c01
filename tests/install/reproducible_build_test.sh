#!/bin/sh
# Two builds of the committed tree, from clean clones in two folders (the
# second with blanks in its path and built a few seconds later), with no
# SOURCE_DATE_EPOCH set, under different umasks, time zones, locales and job
# counts: matris, the .deb, matris.exe and the .zip must be the same, byte for
# byte.
#   reproducible_build_test.sh CMAKE CPACK SOURCE_DIR SCRATCH_DIR
# Exits with 77 (skipped) when git or a tool that the .deb needs is missing,
# or SOURCE_DIR is no git checkout. Without the mingw-w64 cross compiler only
# the Linux files are compared.
set -u
cmake=$1
cpack=$2
source=$3
scratch=$4

. "$(dirname "$0")/skip_without.sh"
skip_without "no clean clone can be built and packed here" git:git dpkg-shlibdeps:dpkg-dev file:file
if ! commit=$(git -C "$source" rev-parse HEAD 2>/dev/null); then
  echo "SKIPPED: $source is no git checkout: there is no commit to clone"
  exit 77
fi
fail() {
  echo "FAILED: $*"
  exit 1
}
windows=false
if command -v i686-w64-mingw32-g++-win32 >/dev/null 2>&1 || command -v i686-w64-mingw32-g++ >/dev/null 2>&1; then
  windows=true
fi
jobs=$(($(nproc) / 2))
[ $jobs -ge 2 ] || jobs=2

rm -rf "$scratch" && mkdir -p "$scratch/one" "$scratch/two with blanks" || fail "no scratch directory $scratch"
echo "commit $commit"

# One clean build in folder $1 with umask $2, time zone $3, locale $4 and $5
# jobs: clone, configure, build, pack.
build() {
  (
    umask "$2"
    export TZ="$3" LC_ALL="$4"
    jobs=$5
    unset SOURCE_DATE_EPOCH
    cd "$1" || exit 1
    git clone --quiet "$source" src && git -C src checkout --quiet "$commit" &&
      "$cmake" -S src -B build -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
      "$cmake" --build build -j "$jobs" &&
      "$cpack" --config build/CPackConfig.cmake -B build/packages || exit 1
    if $windows; then
      "$cpack" --config build/win32/CPackConfig.cmake -B build/win32-packages || exit 1
    fi
  ) >"$1/log" 2>&1
}
# The second differs in each: a umask that lets the group write, a time zone
# 14 hours east of UTC (a POSIX rule, no tzdata needed) on a date of its own
# for part of the day, another locale and one job.
build "$scratch/one" 022 UTC C "$jobs" &
first=$!
# Apart by more than the two seconds of a .zip time stamp.
sleep 3
build "$scratch/two with blanks" 002 XST-14 C.UTF-8 1 || {
  tail -n 40 "$scratch/two with blanks/log"
  fail "the build in '$scratch/two with blanks' failed"
}
wait $first || {
  tail -n 40 "$scratch/one/log"
  fail "the build in $scratch/one failed"
}

files="matris packages/matris_*.deb"
if $windows; then
  files="$files win32/matris.exe win32-packages/matris-*-win32.zip"
fi
status=0
for pattern in $files; do
  set -- "$scratch"/one/build/$pattern
  [ $# -eq 1 ] && [ -f "$1" ] || fail "the first build made no single $pattern"
  one=$1
  name=${one#"$scratch/one/build/"}
  two="$scratch/two with blanks/build/$name"
  [ -f "$two" ] || fail "the second build made no $name"
  if cmp -s "$one" "$two"; then
    echo "ok: $name is the same in both builds ($(wc -c <"$one") bytes)"
  else
    echo "FAILED: $name differs between the builds; first differing bytes:"
    cmp -l "$one" "$two" | head -n 5
    status=1
  fi
done
$windows || echo "note: the cross compiler is not installed (Debian package g++-mingw-w64-i686): matris.exe and the .zip were not compared"
[ $status -eq 0 ] && rm -rf "$scratch"
exit $status

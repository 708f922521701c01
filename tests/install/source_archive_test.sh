#!/bin/sh
# A source tree without .git, as `git archive` or a release tarball gives it,
# packs its .deb with the date of the latest release in CHANGELOG.md, and
# packed twice, seconds apart, gives the same bytes.
#   source_archive_test.sh CMAKE CPACK SOURCE_DIR SCRATCH_DIR
# Exits with 77 (skipped) when git or a tool that the .deb needs is missing,
# or SOURCE_DIR is no git checkout.
cmake=$1
cpack=$2
source=$3
scratch=$4

. "$(dirname "$0")/common.sh"
skip_unless_packable "no source archive can be made and packed here" "$source"

rm -rf "$scratch" && mkdir -p "$scratch/tree" || fail "no scratch directory $scratch"
git -C "$source" archive --format=tar "$commit" | tar -xf - -C "$scratch/tree" || fail "git archive $commit failed"
[ ! -e "$scratch/tree/.git" ] || fail "the archive holds .git"
unset SOURCE_DATE_EPOCH
"$cmake" -S "$scratch/tree" -B "$scratch/build" -DBUILD_TESTING=OFF -DMATRIS_WINDOWS=OFF >"$scratch/log" 2>&1 &&
  "$cmake" --build "$scratch/build" -j 2 >>"$scratch/log" 2>&1 || {
  tail -n 40 "$scratch/log"
  fail "the archive's tree does not build"
}
# Packed twice, apart by more than a second of a time stamp.
for pack in one two; do
  [ $pack = one ] || sleep 2
  "$cpack" --config "$scratch/build/CPackConfig.cmake" -B "$scratch/$pack" >>"$scratch/log" 2>&1 || {
    tail -n 40 "$scratch/log"
    fail "cpack failed"
  }
done
set -- "$scratch"/one/matris_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb"
deb=$1
name=$(basename "$deb")
cmp "$deb" "$scratch/two/$name" || fail "$name packed twice differs"
echo "ok: $name packed twice is the same ($(wc -c <"$deb") bytes)"

# Its files carry the date of the latest release: the first trailer line,
# " -- NAME <ADDRESS>  Fri, 18 Dec 2026 00:00:00 +0000".
released=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], .*\)$/\1/p' "$source/CHANGELOG.md" | head -n 1)
expected=$(TZ=UTC0 date -d "$released" '+%Y-%m-%d %H:%M:%S') || fail "no date in CHANGELOG.md's '$released'"
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC0 tar -tv --full-time | awk '{ print $4, $5 }' | sort -u)
[ "$times" = "$expected" ] || fail "the files of $name carry the times $times, not the release's $expected"
echo "ok: its files carry the date of the latest release in CHANGELOG.md, $expected UTC"
rm -rf "$scratch"

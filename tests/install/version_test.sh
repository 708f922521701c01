#!/bin/sh
# The version of project(matris VERSION ...) is the one that the README and
# the documents under doc/, the changelog, the manual page and the packages
# name.
#   version_test.sh VERSION SOURCE_DIR CPACK_CONFIG
. "$(dirname "$0")/common.sh"
version=$1
source=$2
cpack_config=$3
status=0
mismatch() {
  echo "FAILED: $*"
  status=1
}

# Every package file name in the README and in doc/:
# matris_<version>_<arch>.deb and matris-<version>-win32.zip.
named=$(grep -oE 'matris[-_][0-9]+\.[0-9]+\.[0-9]+' "$source/README.md" | sed 's/^matris[-_]//' | sort -u)
[ -n "$named" ] || mismatch "the README names no version"
for v in $named $(cat "$source"/doc/*.md | grep -oE 'matris[-_][0-9]+\.[0-9]+\.[0-9]+' | sed 's/^matris[-_]//' | sort -u); do
  [ "$v" = "$version" ] || mismatch "the README or doc/ names version $v"
done

# The latest entry of the changelog: "matris (<version>) ...".
latest=$(sed -n '1s/^matris (\([^)]*\)).*/\1/p' "$source/CHANGELOG.md")
[ "$latest" = "$version" ] || mismatch "the latest changelog entry is for '$latest'"

# The manual page's title line: .TH MATRIS 1 <date> "matris <version>" ...
page=$(sed -n 's/^\.TH MATRIS 1 [^ ]* "matris \([^"]*\)".*/\1/p' "$source/man/matris.1")
[ "$page" = "$version" ] || mismatch "the manual page names version '$page'"

# The packages' version, as cpack has it.
packed=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$cpack_config")
[ "$packed" = "$version" ] || mismatch "the packages are of version '$packed'"

[ $status -eq 0 ] && echo "ok: README, doc/, CHANGELOG.md, man/matris.1 and the packages name version $version"
exit $status

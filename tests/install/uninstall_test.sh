#!/bin/sh
# What `make install` installs from this build tree, `make uninstall`
# (cmake/uninstall.cmake) removes: every file, and the package's own folder,
# but nothing else in the folders it shares.
#   uninstall_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -u
build=$1
source=$2
scratch=$3
fail() {
  echo "FAILED: $*"
  exit 1
}

rm -rf "$scratch" && mkdir -p "$scratch/root/usr/local/bin" || fail "no scratch directory $scratch"
# Another program beside it, which must stay.
echo other >"$scratch/root/usr/local/bin/other"
# Installed as `make install` installs, into a staging root; the component
# keeps this list apart from the install_manifest.txt of make install and
# cpack.
DESTDIR="$scratch/root" "${CMAKE:-cmake}" -DCMAKE_INSTALL_COMPONENT=Unspecified -DCMAKE_INSTALL_PREFIX=/usr/local \
  -P "$build/cmake_install.cmake" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  fail "the install failed"
}
mv "$build/install_manifest_Unspecified.txt" "$scratch/installed-files.txt" || fail "the install wrote no list"
installed=$(cd "$scratch/root" && find . -type f | sort)
for file in ./usr/local/bin/matris ./usr/local/share/man/man1/matris.1.gz ./usr/local/share/doc/matris/copyright \
  ./usr/local/share/doc/matris/changelog.gz; do
  echo "$installed" | grep -qx "$file" || fail "the install put no $file in place"
done

count=$(grep -c . "$scratch/installed-files.txt")
DESTDIR="$scratch/root" "${CMAKE:-cmake}" -DMANIFEST="$scratch/installed-files.txt" -P "$source/cmake/uninstall.cmake" \
  >"$scratch/uninstall.log" 2>&1 || {
  cat "$scratch/uninstall.log"
  fail "the uninstall failed"
}
left=$(cd "$scratch/root" && find . -type f | sort)
[ "$left" = ./usr/local/bin/other ] || fail "after the uninstall these files are left: $left"
[ ! -e "$scratch/root/usr/local/share/doc/matris" ] || fail "the uninstall left share/doc/matris"
[ -d "$scratch/root/usr/local/share/man/man1" ] || fail "the uninstall removed the shared share/man/man1"
[ ! -e "$scratch/installed-files.txt" ] || fail "the uninstall kept its list"
echo "ok: the uninstall removed the $count installed files and share/doc/matris, and nothing else"
rm -rf "$scratch"

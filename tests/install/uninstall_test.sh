#!/bin/sh
# What `make install` installs from this build tree, `make uninstall`
# (cmake/uninstall.cmake) removes: every file, and the package's own folder,
# but nothing else in the folders it shares. The install makes the folders
# that are missing 0755 under umask 077, as `install -d -m 755` does, and
# leaves the mode of those that exist. An uninstall without the rights to
# remove (a staging root installed by root, uninstalled by nobody; run by
# another user, folders it may not write) names each file it cannot remove,
# exits non-zero, removes what it can and keeps the list of what is left,
# so that the uninstall with the rights finishes the work.
#   uninstall_test.sh CMAKE BUILD_DIR SOURCE_DIR SCRATCH_DIR
# Exits with 77 (skipped) when everything else holds but no user without the
# rights can be had (run as root with neither setpriv nor runuser working).
. "$(dirname "$0")/common.sh"
cmake=$1
build=$2
source=$3
scratch=$4

# install ROOT LIST: installs as `make install` does (under umask 077) into
# the staging root ROOT and moves the list of what it installed to LIST; the
# component keeps that list apart from the install_manifest.txt of make
# install and cpack.
install() {
  (umask 077 && DESTDIR="$1" "$cmake" -DCMAKE_INSTALL_COMPONENT=Unspecified -DCMAKE_INSTALL_PREFIX=/usr/local \
    -P "$build/cmake_install.cmake") >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"
    fail "the install failed"
  }
  mv "$build/install_manifest_Unspecified.txt" "$2" || fail "the install wrote no list"
}
# uninstall ROOT LIST [USER_COMMAND...]: uninstalls from ROOT with LIST, as
# the user that USER_COMMAND runs as (the caller without it), its output in
# $scratch/uninstall.log; returns its status.
uninstall() {
  root=$1
  list=$2
  shift 2
  DESTDIR="$root" "$@" "$cmake" -DMANIFEST="$list" -P "$uninstall_script" >"$scratch/uninstall.log" 2>&1
}

rm -rf "$scratch" && mkdir -p "$scratch/root/usr/local/bin" || fail "no scratch directory $scratch"
uninstall_script="$source/cmake/uninstall.cmake"
# Another program beside it, which must stay, in a folder whose mode the
# install must keep.
echo other >"$scratch/root/usr/local/bin/other"
chmod 0750 "$scratch/root/usr/local/bin"
install "$scratch/root" "$scratch/installed-files.txt"
installed=$(cd "$scratch/root" && find . -type f | sort)
for file in ./usr/local/bin/matris ./usr/local/share/man/man1/matris.1.gz ./usr/local/share/doc/matris/copyright \
  ./usr/local/share/doc/matris/changelog.gz; do
  echo "$installed" | grep -qx "$file" || fail "the install put no $file in place"
done
expected_modes="755 .
755 ./usr
755 ./usr/local
750 ./usr/local/bin
755 ./usr/local/bin/matris
640 ./usr/local/bin/other
755 ./usr/local/share
755 ./usr/local/share/doc
755 ./usr/local/share/doc/matris
644 ./usr/local/share/doc/matris/changelog.gz
644 ./usr/local/share/doc/matris/copyright
755 ./usr/local/share/man
755 ./usr/local/share/man/man1
644 ./usr/local/share/man/man1/matris.1.gz"
# The staging root and usr/local were made by this test under its own umask.
chmod 0755 "$scratch/root" "$scratch/root/usr" "$scratch/root/usr/local"
chmod 0640 "$scratch/root/usr/local/bin/other"
modes=$(cd "$scratch/root" && find . -printf '%m %p\n' | sort -k 2)
[ "$modes" = "$expected_modes" ] || {
  echo "$modes"
  fail "installed under umask 077, the modes are not those above"
}
# A staging root that does not exist yet is made 0755 too.
install "$scratch/fresh root/stage" "$scratch/fresh-files.txt"
folders=$(cd "$scratch" && find "fresh root" -type d -printf '%m %p\n' | grep -v '^755 ')
[ -z "$folders" ] || fail "installed under umask 077 into a new staging root, these folders are not 0755: $folders"
echo "ok: installed under umask 077, every folder it made is 0755, its files 0755 and 0644, bin kept its 0750"

count=$(grep -c . "$scratch/installed-files.txt")
uninstall "$scratch/root" "$scratch/installed-files.txt" || {
  cat "$scratch/uninstall.log"
  fail "the uninstall failed"
}
left=$(cd "$scratch/root" && find . -type f | sort)
[ "$left" = ./usr/local/bin/other ] || fail "after the uninstall these files are left: $left"
[ ! -e "$scratch/root/usr/local/share/doc/matris" ] || fail "the uninstall left share/doc/matris"
[ -d "$scratch/root/usr/local/share/man/man1" ] || fail "the uninstall removed the shared share/man/man1"
[ ! -e "$scratch/installed-files.txt" ] || fail "the uninstall kept its list"
echo "ok: the uninstall removed the $count installed files and share/doc/matris, and nothing else"

# Without the rights, as after `sudo make install` a plain `make uninstall`:
# the staging root (in a folder that any user may reach) and the list are
# closed to the user who uninstalls, first wholly, then but for
# share/man/man1 and the list, so that the manual page alone can go.
rights=$(mktemp -d "${TMPDIR:-/tmp}/matris-uninstall.XXXXXX") || fail "no temporary folder"
trap 'chmod -R u+w "$rights" 2>/dev/null; rm -rf "$rights"' EXIT
chmod 0755 "$rights"
cp "$source/cmake/uninstall.cmake" "$rights/uninstall.cmake" && chmod 0644 "$rights/uninstall.cmake" ||
  fail "cannot copy uninstall.cmake"
uninstall_script=$rights/uninstall.cmake
stage="$rights/root"
list="$rights/installed-files.txt"
install "$stage" "$list"
chmod 0644 "$list"
all_files=$(cat "$list")
man_folder="$stage/usr/local/share/man/man1"
if [ "$(id -u)" -eq 0 ]; then
  as_user=""
  for command in "setpriv --reuid=nobody --regid=nogroup --clear-groups" "runuser -u nobody --"; do
    why=$($command true 2>&1) && { as_user=$command; break; }
  done
  if [ -z "$as_user" ]; then
    echo "SKIPPED: the uninstall without the rights is not checked: no other user ($why)"
    exit 77
  fi
  echo "the uninstall without the rights runs as nobody ($as_user)"
else
  as_user=""
  chmod a-w "$stage/usr/local/bin" "$stage/usr/local/share/doc/matris" "$stage/usr/local/share/doc" "$man_folder" \
    "$list" || fail "cannot close the staging root"
  echo "the uninstall without the rights runs in a staging root whose folders this user may not write"
fi
# uninstall_without_rights WHAT FILE...: the uninstall as the user without
# the rights fails and names each FILE it cannot remove, which stays.
uninstall_without_rights() {
  what=$1
  shift
  # shellcheck disable=SC2086
  if uninstall "$stage" "$list" $as_user; then
    cat "$scratch/uninstall.log"
    fail "$what: an uninstall that could not remove the installed files exited with status 0"
  fi
  cat "$scratch/uninstall.log"
  for file in "$@"; do
    grep -qxF "Cannot remove $stage$file" "$scratch/uninstall.log" || fail "$what: the uninstall does not name $file"
    [ -f "$stage$file" ] || fail "$what: $file is gone, but the uninstall could not remove it"
  done
  [ "$(grep -c '^Cannot remove ' "$scratch/uninstall.log")" -eq $# ] || fail "$what: the uninstall names other files"
}

uninstall_without_rights "with no file removable" $all_files
[ "$(cat "$list" 2>/dev/null)" = "$all_files" ] || fail "the uninstall that removed nothing changed or removed its list"
echo "ok: without the rights to remove anything the uninstall failed, named the 4 files and left its list as it was"

if [ -n "$as_user" ]; then
  chown nobody "$man_folder" "$list" "$rights" || fail "cannot give nobody its folders"
else
  chmod u+w "$man_folder" "$list"
fi
uninstall_without_rights "with the manual page removable" \
  /usr/local/bin/matris /usr/local/share/doc/matris/copyright /usr/local/share/doc/matris/changelog.gz
[ ! -e "$man_folder/matris.1.gz" ] || fail "the uninstall did not remove what it could, the manual page"
kept=$(cat "$list" 2>/dev/null) || fail "the failed uninstall removed its list"
[ "$kept" = "/usr/local/bin/matris
/usr/local/share/doc/matris/copyright
/usr/local/share/doc/matris/changelog.gz" ] || fail "the list after the failed uninstall holds: $kept"
echo "ok: without the rights the uninstall failed, named the 3 files it could not remove, removed the manual page and kept the list of the rest"

# With the rights, the uninstall finishes the work.
[ -n "$as_user" ] || chmod u+w "$stage/usr/local/bin" "$stage/usr/local/share/doc/matris" "$stage/usr/local/share/doc"
uninstall "$stage" "$list" || {
  cat "$scratch/uninstall.log"
  fail "the uninstall with the rights failed"
}
left=$(cd "$stage" && find . -type f)
[ -z "$left" ] || fail "after the uninstall with the rights these files are left: $left"
[ ! -e "$stage/usr/local/share/doc/matris" ] || fail "the uninstall with the rights left share/doc/matris"
[ ! -e "$list" ] || fail "the uninstall with the rights kept its list"
echo "ok: run again with the rights, the uninstall removed the rest and its list"
rm -rf "$scratch"

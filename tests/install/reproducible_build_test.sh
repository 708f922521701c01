#!/bin/sh
# Two builds of the committed tree from clean clones, made as a rebuilder
# makes them: the second differs from the first in its folder (with blanks in
# its path), its file system (a tmpfs), its user (nobody when run as root,
# else root of a user namespace), its umask, time zone, locale, job count,
# HOME, PATH and host name, is built a few seconds later, and takes the
# packages' time from the commit where the first is given it in
# SOURCE_DATE_EPOCH. matris, its manual page, the .deb, matris.exe and the
# .zip must be the same, byte for byte.
#   reproducible_build_test.sh CMAKE CPACK SOURCE_DIR SCRATCH_DIR
# Exits with 77 (skipped) when git or a tool that the .deb needs is missing,
# or SOURCE_DIR is no git checkout, and also when the files are the same but
# the second build could not be on a tmpfs or under another user here (the
# reason is named). Without the mingw-w64 cross compiler only the Linux files
# are compared.
cmake=$1
cpack=$2
source=$3
scratch=$4

. "$(dirname "$0")/common.sh"
skip_unless_packable "no clean clone can be built and packed here" "$source"
windows=false
if command -v i686-w64-mingw32-g++-win32 >/dev/null 2>&1 || command -v i686-w64-mingw32-g++ >/dev/null 2>&1; then
  windows=true
fi
jobs=$(($(nproc) / 2))
[ $jobs -ge 2 ] || jobs=2

one="$scratch/one"
two="$scratch/two"
rm -rf "$scratch" && mkdir -p "$one" "$two" || fail "no scratch directory $scratch"
echo "commit $commit"
when=$(git -C "$source" log -1 --format=%ct "$commit")
build_one="$(dirname "$0")/reproducible_build_one.sh"
build_one=$(cd "$(dirname "$build_one")" && pwd)/$(basename "$build_one")

# The second build runs in a folder of its own, with blanks in its name,
# where any user may reach it (the build tree may lie in root's home, closed
# to others), on a tmpfs: /dev/shm where that is one with room, else a tmpfs
# mounted in a mount namespace of its own. It runs as another user: nobody
# when this runs as root, else root of a user namespace, whose files the
# packers see as root's; and with a host name of its own in a UTS namespace.
# What a namespace keeps is gone when the build ends: it copies the files it
# made to "$two/out" before. What cannot be varied here is named in $left_out.
left_out=""
leave_out() {
  left_out="${left_out:+$left_out; }$1"
}
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ] &&
  [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge 262144 ]; then
  tree=$(mktemp -d "/dev/shm/matris rebuild.XXXXXX") || fail "no folder in /dev/shm"
  mount_tmpfs=""
else
  tree=$(mktemp -d "${TMPDIR:-/tmp}/matris rebuild.XXXXXX") || fail "no temporary folder"
  mount_tmpfs=yes
fi
trap 'rm -rf "$tree"' EXIT
trap 'exit 1' INT TERM HUP
# Run in the namespace before the build: the tmpfs and the host name.
prepare='
  if [ -n "$MOUNT_TMPFS" ]; then mount -t tmpfs -o size=2g,mode=0755 matris-rebuild "$1" || exit 1; fi
  if [ -n "$NEW_HOST_NAME" ]; then hostname matris-rebuilder || exit 1; fi
'
# Whether unshare with options $1 can do what `prepare` does, with
# MOUNT_TMPFS $2 and NEW_HOST_NAME $3; if not, prints why.
unshare_works() {
  why=$(MOUNT_TMPFS=$2 NEW_HOST_NAME=$3 unshare $1 sh -c "$prepare" sh "$tree" 2>&1 </dev/null) && return 0
  echo "$why" | tail -n 1
  return 1
}
if [ "$(id -u)" -eq 0 ]; then
  options=""
  run_as="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  why=$($run_as true 2>&1) || {
    leave_out "the user (nobody: $(echo "$why" | tail -n 1))"
    run_as=""
  }
else
  options="--user --map-root-user"
  run_as=""
  why=$(unshare_works "$options" "" "") || {
    leave_out "the user (no user namespace: $why)"
    options=""
  }
fi
if [ -n "$mount_tmpfs" ]; then
  if why=$(unshare_works "$options --mount --propagation private" yes ""); then
    options="$options --mount --propagation private"
  else
    leave_out "the file system (/dev/shm is no tmpfs with room, and no tmpfs can be mounted: $why)"
    mount_tmpfs=""
  fi
fi
new_host_name=""
if why=$(unshare_works "$options --uts" "$mount_tmpfs" yes); then
  options="$options --uts"
  new_host_name=yes
else
  echo "note: the host name is not varied (no UTS namespace: $why)"
fi
namespace=""
[ -z "$options" ] || namespace="unshare $options"
if [ "$(stat -f -c %T "$one")" = tmpfs ]; then
  leave_out "the file system (the first build is on a tmpfs as well)"
fi
# The second build, after `prepare`: a HOME of the user's own and a PATH with
# a folder of its own in front, then the build as the user. The user may not
# read the source (in root's home) nor may git clone it for the user (owned
# by another): root clones it and the script of the build, and gives them to
# the user.
second=$prepare'
  set -e
  tree=$1
  out=$2
  build_one=$3
  source=$6
  commit=$7
  shift 3
  mkdir "$tree/home" "$tree/bin" "$tree/out"
  if [ -n "$RUN_AS" ]; then
    (umask 002 && git clone --quiet "$source" "$tree/src" && git -C "$tree/src" checkout --quiet "$commit")
    cp "$build_one" "$tree/build_one.sh"
    build_one=$tree/build_one.sh
    chown -R nobody:nogroup "$tree"
  fi
  cd "$tree"
  HOME=$tree/home PATH=$tree/bin:$PATH $RUN_AS sh "$build_one" "$@"
  cp -R "$tree/out" "$out"
'

# The first: the commit's time given in SOURCE_DATE_EPOCH, umask 022, UTC, C,
# several jobs.
SOURCE_DATE_EPOCH=$when sh "$build_one" "$cmake" "$cpack" "$source" "$commit" "$one" 022 UTC C "$jobs" \
  >"$one/log" 2>&1 &
first=$!
# Apart by more than the two seconds of a .zip time stamp. The second: no
# SOURCE_DATE_EPOCH, a umask that lets the group write, a time zone 14 hours
# east of UTC (a POSIX rule, no tzdata needed) on a date of its own for part
# of the day, another locale and one job; its packages are packed once more
# under umask 077, which closes every folder it makes to all but its owner.
sleep 3
(
  unset SOURCE_DATE_EPOCH
  export MOUNT_TMPFS="$mount_tmpfs" NEW_HOST_NAME="$new_host_name" RUN_AS="$run_as"
  $namespace sh -c "$second" sh "$tree" "$two/out" \
    "$build_one" "$cmake" "$cpack" "$source" "$commit" "$tree" 002 XST-14 C.UTF-8 1 077
) >"$two/log" 2>&1 </dev/null || {
  tail -n 40 "$two/log"
  fail "the build in '$tree' failed"
}
wait $first || {
  tail -n 40 "$one/log"
  fail "the build in $one failed"
}

files="matris man/matris.1.gz packages/matris_*.deb"
if $windows; then
  files="$files win32/matris.exe win32-packages/matris-*-win32.zip"
fi
status=0
for pattern in $files; do
  set -- "$one"/out/$pattern
  [ $# -eq 1 ] && [ -f "$1" ] || fail "the first build made no single $pattern"
  first_file=$1
  name=${first_file#"$one/out/"}
  second_names=$name
  case $name in
    packages/* | win32-packages/*) second_names="$name ${name%%/*}-077/${name#*/}" ;;
  esac
  for second_name in $second_names; do
    second_file="$two/out/$second_name"
    [ -f "$second_file" ] || fail "the second build made no $second_name"
    if cmp -s "$first_file" "$second_file"; then
      echo "ok: $second_name of the second build is the first's $name ($(wc -c <"$first_file") bytes)"
    else
      echo "FAILED: $second_name of the second build differs from the first's $name; first differing bytes:"
      cmp -l "$first_file" "$second_file" | head -n 5
      status=1
    fi
  done
done
$windows || echo "note: the cross compiler is not installed (Debian package g++-mingw-w64-i686): matris.exe and the .zip were not compared"
[ $status -eq 0 ] || exit 1
rm -rf "$scratch"
if [ -n "$left_out" ]; then
  echo "SKIPPED: the files are the same, but the second build could not vary $left_out"
  exit 77
fi

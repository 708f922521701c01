#!/bin/sh
# One clean build of a commit for reproducible_build_test.sh: clone (unless
# FOLDER/src is there already), configure, build and pack in FOLDER, with
# umask UMASK, time zone TZ, locale LOCALE and JOBS jobs, then copy the files
# that the test compares to FOLDER/out:
# matris, its manual page and the .deb, and matris.exe and the .zip when the
# build made the Windows program. With PACK_UMASK, the packages are packed
# once more under that umask, to packages-PACK_UMASK/ and
# win32-packages-PACK_UMASK/.
#   reproducible_build_one.sh CMAKE CPACK SOURCE_DIR COMMIT FOLDER UMASK TZ LOCALE JOBS [PACK_UMASK]
set -eu
cmake=$1
cpack=$2
source=$3
commit=$4
folder=$5
umask "$6"
export TZ="$7" LC_ALL="$8"
jobs=$9
pack_umask=${10:-}

cd "$folder"
if [ ! -d src ]; then
  git clone --quiet "$source" src
  git -C src checkout --quiet "$commit"
fi
"$cmake" -S src -B build -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$cmake" --build build -j "$jobs"
"$cpack" --config build/CPackConfig.cmake -B build/packages
files="matris man/matris.1.gz packages/matris_*.deb"
if [ -f build/win32/CPackConfig.cmake ]; then
  "$cpack" --config build/win32/CPackConfig.cmake -B build/win32-packages
  files="$files win32/matris.exe win32-packages/matris-*-win32.zip"
fi
if [ -n "$pack_umask" ]; then
  (
    umask "$pack_umask"
    "$cpack" --config build/CPackConfig.cmake -B "build/packages-$pack_umask"
    [ ! -f build/win32/CPackConfig.cmake ] ||
      "$cpack" --config build/win32/CPackConfig.cmake -B "build/win32-packages-$pack_umask"
  )
  files="$files packages-$pack_umask/matris_*.deb"
  [ ! -f build/win32/CPackConfig.cmake ] || files="$files win32-packages-$pack_umask/matris-*-win32.zip"
fi
cd build
for file in $files; do
  [ -f "$file" ] || { echo "the build made no $file" >&2; exit 1; }
  mkdir -p "$folder/out/$(dirname "$file")"
  cp "$file" "$folder/out/$file"
done

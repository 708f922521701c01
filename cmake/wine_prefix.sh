# Sourced by the scripts that run Windows programs under Wine
# (run_e2e_under_wine.sh, run_program_under_wine.sh): the one Wine prefix that
# the CTest tests of the Windows group share, made once by a fixture
# (windows_wine_prefix, cmake/windows_target.cmake) in a temporary folder of
# its own, whose name the file RECORD holds.
#   make_wine_prefix RECORD    makes the prefix and writes RECORD
#   enter_wine_prefix RECORD   the environment of a run in it
#   remove_wine_prefix RECORD  ends its wineserver, removes it and RECORD
# $work is the prefix's folder once made or entered.

# Wine's prefix set-up writes menus and file associations under the user's
# home (XDG folders): inside the prefix's own folder, so that nothing stays
# behind. winemenubuilder, which writes those, is not started at all. Wine 10
# asks for XDG_RUNTIME_DIR (its Wayland driver says on standard error, in the
# program's output, that it is not set): a private folder of the prefix.
# Debian's Wine puts its server's socket folder in /run/user/UID, else in a
# wine-XXXXXX folder under TMPDIR whose name it keeps in the prefix's file
# "wineserver"; Wine 10 of Debian 13 crashes at start (free() of the
# environment's own string) whenever TMPDIR is set. Wine runs without it, in
# /tmp, and the removal takes the folder it made there. Every run in the
# prefix has the same environment, so that all of them reach its one
# wineserver.
wine_environment() {
  work=$1
  unset TMPDIR
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
  export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# The folder of the prefix's wineserver that Debian's Wine made in /tmp, if
# any: printed, once the server has ended, to be removed.
server_folder() {
  [ -f "$WINEPREFIX/wineserver" ] || return 0
  name=$(head -n 1 "$WINEPREFIX/wineserver")
  case $name in
    wine-??????) [ -d "/tmp/$name" ] && [ -O "/tmp/$name" ] && echo "/tmp/$name" ;;
  esac
  return 0
}

enter_wine_prefix() {
  [ -f "$1" ] || { echo "$(basename "$0"): no $1: the Wine prefix was not made" >&2; exit 1; }
  wine_environment "$(cat "$1")"
  [ -d "$WINEPREFIX" ] || { echo "$(basename "$0"): no Wine prefix at $WINEPREFIX" >&2; exit 1; }
}

# Also what an earlier run of the same RECORD left behind when it was
# interrupted; RECORD names nothing but such a folder.
remove_wine_prefix() {
  [ -f "$1" ] || return 0
  old=$(cat "$1")
  case $old in
    */matris-wine.*)
      if [ -d "$old" ]; then
        server=$(wine_environment "$old" && { wineserver -k >/dev/null 2>&1 || true; } &&
          { wineserver -w >/dev/null 2>&1 || true; } && server_folder)
        rm -rf "$old" ${server:+"$server"}
      fi
      ;;
  esac
  rm -f "$1"
}

# A wineserver kept running while the runs last makes every start quicker
# (a start that must bring up a server and the prefix's services takes a
# second or two more); it ends by itself ten minutes after its last program,
# longer than any wait between two runs of the tests, should the removal
# never come (an interrupted run). It holds none of the caller's descriptors,
# which would keep CTest waiting for it. $started is the time the prefix was
# begun, in seconds.
make_wine_prefix() {
  remove_wine_prefix "$1"
  wine_environment "$(mktemp -d "${TMPDIR:-/tmp}/matris-wine.XXXXXX")"
  echo "$work" >"$1"
  mkdir "$work/home"
  mkdir -m 700 "$work/run"
  started=$(date +%s)
  if ! wineboot -i >"$work/wineboot.log" 2>&1; then
    cat "$work/wineboot.log" >&2
    echo "$(basename "$0"): wineboot could not make the Wine prefix" >&2
    exit 1
  fi
  wineserver -w
  wineserver -p600 </dev/null >/dev/null 2>&1
}

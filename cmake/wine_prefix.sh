# Sourced by the scripts that run Windows programs under Wine
# (run_e2e_under_wine.sh, run_program_under_wine.sh): makes a Wine prefix
# private to the run in a temporary folder, $work, which is removed with
# Wine's server when the script exits, and leaves a wineserver running for
# the whole run, which makes every start quicker. $started is the time the
# prefix was begun, in seconds.
work=$(mktemp -d "${TMPDIR:-/tmp}/matris-wine.XXXXXX")
# Wine's prefix set-up writes menus and file associations under the user's
# home (XDG folders): inside the run's own folder, so that nothing of the run
# stays behind. winemenubuilder, which writes those, is not started at all.
# Wine 10 asks for XDG_RUNTIME_DIR (its Wayland driver says on standard
# error, in the program's output, that it is not set): a private folder of
# the run.
mkdir "$work/home"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Debian's Wine puts its server's socket folder in /run/user/UID, else in a
# wine-XXXXXX folder under TMPDIR whose name it keeps in the prefix's file
# "wineserver". Wine 10 of Debian 13 crashes at start (free() of the
# environment's own string) whenever TMPDIR is set: Wine runs without it, in
# /tmp, and the folder it made there is removed with the run's.
unset TMPDIR
server_folder() {
  [ -f "$WINEPREFIX/wineserver" ] || return 0
  name=$(head -n 1 "$WINEPREFIX/wineserver")
  case $name in
    wine-??????) [ -d "/tmp/$name" ] && [ -O "/tmp/$name" ] && echo "/tmp/$name" ;;
  esac
  return 0
}
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  server=$(server_folder)
  [ -z "$server" ] || rm -rf "$server"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
started=$(date +%s)
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log" >&2
  echo "$(basename "$0"): wineboot could not make the Wine prefix" >&2
  exit 1
fi
wineserver -w
wineserver -p

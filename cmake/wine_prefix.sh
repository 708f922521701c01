# Sourced by the scripts that run Windows programs under Wine
# (run_e2e_under_wine.sh, run_program_under_wine.sh): makes a Wine prefix
# private to the run in a temporary folder, $work, which is removed with
# Wine's server when the script exits, and leaves a wineserver running for
# the whole run, which makes every start quicker. $started is the time the
# prefix was begun, in seconds.
work=$(mktemp -d "${TMPDIR:-/tmp}/matris-wine.XXXXXX")
# Wine keeps its server's socket folder in TMPDIR, and its prefix set-up
# writes menus and file associations under the user's home (XDG folders):
# all of them inside the run's own folder, so that nothing of the run stays
# behind. winemenubuilder, which writes those, is not started at all.
mkdir "$work/tmp" "$work/home"
export TMPDIR="$work/tmp" HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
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

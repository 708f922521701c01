# Sourced by the install tests. skip_without WHAT TOOL:PACKAGE...: when any
# TOOL is not on PATH, says that WHAT cannot be done here, names the Debian
# packages of the missing tools once each, and exits with 77 (skipped).
skip_without() {
  what=$1
  shift
  missing=""
  for entry in "$@"; do
    command -v "${entry%%:*}" >/dev/null 2>&1 && continue
    case ", $missing, " in
      *", ${entry#*:}, "*) ;;
      *) missing="${missing:+$missing, }${entry#*:}" ;;
    esac
  done
  case $missing in
    "") return 0 ;;
    *,*) echo "SKIPPED: $what (Debian packages $missing)" ;;
    *) echo "SKIPPED: $what (Debian package $missing)" ;;
  esac
  exit 77
}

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

# skip_unless_packable WHAT SOURCE: skips (as skip_without does) unless the
# tools that build and pack a .deb from a clean tree are there and SOURCE is
# a git checkout, whose commit it puts in $commit.
skip_unless_packable() {
  skip_without "$1" git:git dpkg-shlibdeps:dpkg-dev file:file
  commit=$(git -C "$2" rev-parse HEAD 2>/dev/null) && return 0
  echo "SKIPPED: $2 is no git checkout: there is no commit to build from"
  exit 77
}

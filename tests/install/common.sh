# Sourced first by each install test: unset variables are errors, fail()
# ends the test with its reason, and skip_without.sh's skips.
set -u

# fail MESSAGE...: prints "FAILED: MESSAGE" and ends the test with status 1.
fail() {
  echo "FAILED: $*"
  exit 1
}

. "$(dirname "$0")/skip_without.sh"

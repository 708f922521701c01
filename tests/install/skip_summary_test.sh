#!/bin/sh
# The summary of skipped tests (cmake/skipped_tests.cmake) from the JUnit
# files of two CMake releases, which write the same results in different
# layouts: 3.25 puts <system-out> right after <skipped/>, 3.31 writes
# <properties> between them. Both must give the same lines, each skipped test
# with its reason and packages, a test whose fixture failed apart, and the
# command that installs the packages.
#   skip_summary_test.sh CMAKE SOURCE_DIR SCRATCH_DIR
. "$(dirname "$0")/common.sh"
cmake=$1
source=$2
scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || fail "no scratch directory $scratch"

# One JUnit file; $1 is what the release writes between <skipped/> and
# <system-out> ("" or a <properties> element with the labels $2).
junit() {
  between=$1
  cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux-c++" tests="5" failures="1" disabled="0" skipped="3" hostname="h" time="0" timestamp="2027-01-01T00:00:00">
	<testcase name="ran" classname="ran" time="0.1" status="run">
		$(echo "$between" | sed 's/LABELS/install/')
		<system-out>SKIPPED: only a word in the output of a test that ran
</system-out>
	</testcase>
	<testcase name="needs_tools" classname="needs_tools" time="0.01" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		$(echo "$between" | sed 's/LABELS/install;deb/')
		<system-out>setting up
SKIPPED: the package &amp; its &quot;checks&quot; cannot be made here (Debian packages file, lintian)
</system-out>
	</testcase>
	<testcase name="windows_e2e" classname="windows_e2e" time="0.01" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		$(echo "$between" | sed 's/LABELS/e2e;windows/')
		<system-out>SKIPPED: the Windows tests did not run (Debian packages wine, wine32:i386)
</system-out>
	</testcase>
	<testcase name="no_namespace" classname="no_namespace" time="0.01" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		$(echo "$between" | sed 's/LABELS/install/')
		<system-out>SKIPPED: the second build cannot run as another user (no user namespace: unshare: Operation not permitted)
</system-out>
	</testcase>
	<testcase name="lintian_after_failed_deb" classname="lintian_after_failed_deb" time="0" status="notrun">
		<skipped message="Fixture dependency failed"/>
		$(echo "$between" | sed 's/LABELS/install;lintian/')
		<system-out>Failed test dependencies: deb</system-out>
	</testcase>
</testsuite>
XML
}
junit "" >"$scratch/cmake-3.25.xml"
junit '<properties>
			<property name="cmake_labels" value="LABELS"/>
		</properties>' >"$scratch/cmake-3.31.xml"

# No build tree: each test is its own group. The i386 architecture is
# assumed to be there already, so that the last line does not depend on the
# machine's: dpkg is given as a stand-in that names it.
mkdir "$scratch/bin"
printf '#!/bin/sh\necho i386\n' >"$scratch/bin/dpkg"
chmod +x "$scratch/bin/dpkg"
expected='Not run, as a test they need failed: lintian_after_failed_deb
Skipped test groups: needs_tools (Debian packages file, lintian); windows_e2e (Debian packages wine, wine32:i386); no_namespace (the second build cannot run as another user (no user namespace: unshare: Operation not permitted))
To run them: sudo apt-get install file lintian wine wine32:i386'
for release in 3.25 3.31; do
  summary=$(PATH="$scratch/bin:$PATH" "$cmake" -DJUNIT="$scratch/cmake-$release.xml" -DBUILD="$scratch/no-build" \
    -P "$source/cmake/skipped_tests.cmake" 2>&1)
  [ "$summary" = "$expected" ] || fail "the summary of CMake $release's file is:
$summary
and not:
$expected"
  echo "ok: CMake $release's layout"
done

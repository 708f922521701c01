# The commands of the project:
#   make           configure and build everything: the program, its manual
#                  page, the tests, and matris.exe when mingw-w64 is installed
#   make run       build the program alone and start the dialogue
#   make test      build everything, run every test, name the skipped groups
#   make bench     build the program and measure it against its floor
#   make install   build the program and install it (PREFIX=/usr/local;
#                  DESTDIR for a staging root)
#   make uninstall remove what make install installed (the same DESTDIR)
#   make fuzz      run each fuzz target for FUZZ_SECONDS
#   make clean     remove every build tree of this Makefile and of .ci/ in
#                  their default folders, and BUILD's
# BUILD_TYPE picks the build kind; WERROR=ON makes compiler warnings errors
# (CI does); CMAKE_ARGS passes more options, e.g. -DMATRIS_STATIC=ON.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600

# The build trees of .ci/: the sanitizer and fuzz builds (their presets'
# folders), the build kinds, the packager's build, the cross builds and the
# Debian 13 root.
CI_BUILDS = build-asan build-fuzz build-kinds build-packager build-cross build-debian13

# The builds that cmake --build starts are make's too: without this, each
# would print its "Entering directory" and "Leaving directory" lines, around
# the dialogue of `make run` among others.
MAKEFLAGS += --no-print-directory

.PHONY: all configure run test bench install uninstall fuzz clean

all: configure
	cmake --build '$(BUILD)' -j $(JOBS)

configure:
	cmake -S . -B '$(BUILD)' -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMATRIS_WERROR=$(WERROR) $(CMAKE_ARGS)

run: configure
	cmake --build '$(BUILD)' -j $(JOBS) --target matris
	'./$(BUILD)/matris'

# The summary of skipped groups comes last, also when a test failed.
test: all
	status=0; ctest --test-dir '$(BUILD)' --output-on-failure -j $(JOBS) \
	  --output-junit '$(CURDIR)/$(BUILD)/Testing/results.xml' || status=$$?; \
	cmake -DJUNIT='$(CURDIR)/$(BUILD)/Testing/results.xml' -DBUILD='$(BUILD)' -P cmake/skipped_tests.cmake; \
	exit $$status

bench: configure
	cmake --build '$(BUILD)' -j $(JOBS) --target bench

# The list of what was installed is kept apart from install_manifest.txt,
# which cpack writes anew with the files of its packages; readable by all
# (CMake writes its manifest 0600), so that a plain `make uninstall` after
# `sudo make install` can name what it may not remove.
install: configure
	cmake --build '$(BUILD)' -j $(JOBS) --target matris_install_files
	cmake --install '$(BUILD)' $(if $(PREFIX),--prefix '$(PREFIX)')
	cp '$(BUILD)/install_manifest.txt' '$(BUILD)/installed-files.txt'
	chmod 644 '$(BUILD)/installed-files.txt'

uninstall:
	cmake -DMANIFEST='$(BUILD)/installed-files.txt' -P cmake/uninstall.cmake

fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) .ci/fuzz

clean:
	rm -rf '$(BUILD)' build build-release build-static build-win32 $(CI_BUILDS)

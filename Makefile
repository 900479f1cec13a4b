# Every target installs what is missing, configures and builds first, so
# each works on a fresh Debian 12 machine. `make help` lists the targets
# and variables from the `## ` line above each.
## the build folder of make, test, demo, package and the rest
BUILD ?= build
## its CMAKE_BUILD_TYPE
BUILD_TYPE ?= RelWithDebInfo
## more CMake arguments for every tree, such as -DTORVALIN_WERROR=ON
CMAKE_FLAGS ?=

.PHONY: all help deps configure build test check fuzz demo dashboard bench run screenshot \
  screenshot-dashboard report-chart \
  install package clean format-check deps-windows windows test-windows package-windows screenshot-windows

## configures and builds into $(BUILD)/
all: build

## lists these targets and variables
help:
	@awk -v arches="$(ARM_ARCHES)" -f scripts/make-help $(firstword $(MAKEFILE_LIST))

## installs the Debian packages that building and the tests need
deps:
	@scripts/install-deps

# Every build folder is configured by scripts/configure from its preset in
# CMakePresets.json (which an IDE reads too), into the folder named here
# and with the values only known when make runs; it configures anew
# whenever its arguments (BUILD_TYPE, CMAKE_FLAGS, ...) or the presets
# differ from the last time, and does nothing otherwise.
## configures $(BUILD)/ from the preset default of CMakePresets.json
configure: deps
	scripts/configure default $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

## builds $(BUILD)/
build: configure
	cmake --build $(BUILD)

## the unit, exchange, end-to-end, window and browser tests (CTest)
test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300

# Fails, naming each place, when a C++ source is not laid out as
# .clang-format says; changes no file (clang-format -i FILE does).
## checks every C++ source against .clang-format
format-check: deps
	find src tools tests bench -name '*.cpp' -o -name '*.h' | sort | \
	  xargs clang-format --dry-run --Werror

# The whole test suite again, window included, built by clang with
# AddressSanitizer (leaks too) and UndefinedBehaviorSanitizer; the first
# finding fails the test that made it. Known leaks of system libraries are
# listed in tests/robustness/lsan_suppressions.txt.
## the build folder of make check
CHECK_BUILD ?= $(BUILD)-check
SANITIZER_ENV = UBSAN_OPTIONS=print_stacktrace=1 \
  ASAN_OPTIONS=strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/robustness/lsan_suppressions.txt

## the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
check: deps
	scripts/configure check $(CHECK_BUILD) $(CMAKE_FLAGS)
	cmake --build $(CHECK_BUILD)
	cd $(CHECK_BUILD) && $(SANITIZER_ENV) \
	  ctest --output-on-failure --timeout 300

# The fuzz targets as libFuzzer programs (clang), each run for FUZZ_SECONDS;
# any finding fails the target, and its input is kept under
# $(FUZZ_BUILD)/fuzz-work/findings/.
## the build folder of make fuzz
FUZZ_BUILD ?= $(BUILD)-fuzz
## how long make fuzz runs each fuzz target
FUZZ_SECONDS ?= 60

## every libFuzzer target for FUZZ_SECONDS seconds
fuzz: deps
	scripts/configure fuzz $(FUZZ_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets
	$(SANITIZER_ENV) tests/fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

## collects from the simulated meter, reports, serves the dashboard ten seconds
demo: build
	scripts/demo $(BUILD)

# The dashboard of the demo's readings, until Ctrl+C.
## the dashboard of the demo's readings, until Ctrl+C
dashboard: build
	scripts/dashboard $(BUILD)

## builds and opens the window
run: build
	$(BUILD)/src/app/torvalin

## writes docs/screenshot.png from the window under Xvfb
screenshot: build
	scripts/screenshot $(BUILD) docs/screenshot.png

## writes docs/screenshot-windows.png from the Windows window under Wine
screenshot-windows: windows
	scripts/screenshot-windows $(WINDOWS_BUILD) docs/screenshot-windows.png

## writes docs/dashboard.png and docs/dashboard-phone.png from headless Chromium
screenshot-dashboard: build
	scripts/screenshot-dashboard $(BUILD) docs/dashboard.png docs/dashboard-phone.png docs/dashboard-dark.png docs/dashboard-de.png

## writes docs/report-chart.png from a year of the simulated meter
report-chart: build
	scripts/report-chart $(BUILD) docs/report-chart.png

## the benchmarks, built into $(BUILD)-bench/
bench: deps
	scripts/configure bench $(BUILD)-bench $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench
	scripts/bench $(BUILD)-bench

## installs both programs and their files under the CMake prefix
install: build
	cmake --install $(BUILD)

# The Debian packages torvalin-cli_<version>_<arch>.deb and
# torvalin_<version>_<arch>.deb, into $(BUILD)/; make test checks them.
## the Debian packages in $(BUILD)/
package: build
	scripts/package $(BUILD)

# Windows: cross-built with mingw-w64 into $(WINDOWS_BUILD), tested under
# Wine. libcurl and GoogleTest for Windows are built once per machine into
# a cache outside the clone (scripts/windows-deps).
## the build folder of the Windows targets
WINDOWS_BUILD ?= build-windows
## the CMake arguments of the Windows tree
WINDOWS_CMAKE_FLAGS ?= $(CMAKE_FLAGS)

## installs what the Windows tree needs (mingw-w64, Wine)
deps-windows:
	@scripts/install-deps --windows

## cross-builds the Windows programs with mingw-w64 into $(WINDOWS_BUILD)/
windows: deps-windows
	deps=$$(scripts/windows-deps) && \
	scripts/configure windows $(WINDOWS_BUILD) \
	  -DTORVALIN_WINDOWS_DEPS="$$deps" $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD)

# The Windows tree's whole test suite under Wine.
## the Windows tree's test suite under Wine
test-windows: windows
	scripts/test-windows $(WINDOWS_BUILD)

# The zip and the installer for Windows users, the installer tried under
# Wine; both land in $(WINDOWS_BUILD)/packages.
## the zip and the installer in $(WINDOWS_BUILD)/packages/, tried under Wine
package-windows: windows
	scripts/package-windows $(WINDOWS_BUILD)

# Raspberry Pi and other arm boards: the command-line program cross-built
# for Debian's arm64 and armhf into $(ARM_BUILD_PREFIX)arm64 and
# $(ARM_BUILD_PREFIX)armhf (cmake/linux-*.cmake), without the window and
# optimized as Debian builds its own packages for these boards, against a
# sysroot of Debian's own packages for that architecture that
# scripts/arm-sysroot makes once per machine; tested under qemu-user.
## the arm trees' folders are this and the architecture
ARM_BUILD_PREFIX ?= build-
## the CMake arguments of the arm trees
ARM_CMAKE_FLAGS ?= $(CMAKE_FLAGS)
ARM_ARCHES = arm64 armhf

.PHONY: deps-arm $(ARM_ARCHES:%=linux-%) $(ARM_ARCHES:%=test-%) \
  $(ARM_ARCHES:%=package-%) package-arm64-window clean-arm

## installs what the arm trees need (cross compilers, qemu-user)
deps-arm:
	@scripts/install-deps --arm

## cross-builds torvalin-cli for Debian's arm64 or armhf
$(ARM_ARCHES:%=linux-%): linux-%: deps-arm
	sysroot=$$(scripts/arm-sysroot $*) && \
	scripts/configure $* $(ARM_BUILD_PREFIX)$* \
	  -DTORVALIN_SYSROOT="$$sysroot" $(ARM_CMAKE_FLAGS)
	cmake --build $(ARM_BUILD_PREFIX)$*

# The tree's suite under qemu-user, but for the packages' test, which
# package-arm64 and package-armhf run.
## that tree's test suite under qemu-user
$(ARM_ARCHES:%=test-%): test-%: linux-%
	cd $(ARM_BUILD_PREFIX)$* && ctest --output-on-failure --timeout 600 \
	  -E '^packaging\.DebianPackages'

# torvalin-cli_<version>_<arch>.deb into the build folder, checked by
# lintian, unpacked into a scratch root and run there under qemu-user
# against the simulated meter.
## torvalin-cli's package for arm64 or armhf, checked and tried under qemu-user
$(ARM_ARCHES:%=package-%): package-%: linux-%
	scripts/package --check $(ARM_BUILD_PREFIX)$*

# The window for arm64 as well: the tree with Qt 6 from a sysroot of its
# own (Debian's arm64 Qt packages; moc and uic are the host's), without
# the tests, into $(ARM_BUILD_PREFIX)arm64-window; torvalin_<version>_arm64.deb
# and torvalin-cli's there, checked and tried under qemu-user as above.
ARM64_WINDOW_BUILD = $(ARM_BUILD_PREFIX)arm64-window
## both packages for arm64, with the window, checked and tried under qemu-user
package-arm64-window: deps-arm
	sysroot=$$(scripts/arm-sysroot arm64 window) && \
	scripts/configure arm64-window $(ARM64_WINDOW_BUILD) \
	  -DTORVALIN_SYSROOT="$$sysroot" $(ARM_CMAKE_FLAGS) && \
	cmake --build $(ARM64_WINDOW_BUILD) && \
	scripts/package --check $(ARM64_WINDOW_BUILD)

## removes the arm trees
clean-arm:
	rm -rf $(ARM_ARCHES:%=$(ARM_BUILD_PREFIX)%) $(ARM64_WINDOW_BUILD)

## removes every build tree
clean: clean-arm
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-release $(CHECK_BUILD) $(FUZZ_BUILD) \
	  $(WINDOWS_BUILD)

# Every target installs what is missing, configures and builds first, so
# each works on a fresh Debian 12 machine.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all deps configure build test check fuzz demo dashboard bench run screenshot \
  screenshot-dashboard report-chart \
  install package clean format-check deps-windows windows test-windows package-windows screenshot-windows

all: build

deps:
	@scripts/install-deps

# Every build folder is configured by scripts/configure from its preset in
# CMakePresets.json (which an IDE reads too), into the folder named here
# and with the values only known when make runs; it configures anew
# whenever its arguments (BUILD_TYPE, CMAKE_FLAGS, ...) or the presets
# differ from the last time, and does nothing otherwise.
configure: deps
	scripts/configure default $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300

# Fails, naming each place, when a C++ source is not laid out as
# .clang-format says; changes no file (clang-format -i FILE does).
format-check: deps
	find src tools tests bench -name '*.cpp' -o -name '*.h' | sort | \
	  xargs clang-format --dry-run --Werror

# The whole test suite again, window included, built by clang with
# AddressSanitizer (leaks too) and UndefinedBehaviorSanitizer; the first
# finding fails the test that made it. Known leaks of system libraries are
# listed in tests/robustness/lsan_suppressions.txt.
CHECK_BUILD ?= $(BUILD)-check
SANITIZER_ENV = UBSAN_OPTIONS=print_stacktrace=1 \
  ASAN_OPTIONS=strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/robustness/lsan_suppressions.txt

check: deps
	scripts/configure check $(CHECK_BUILD) $(CMAKE_FLAGS)
	cmake --build $(CHECK_BUILD)
	cd $(CHECK_BUILD) && $(SANITIZER_ENV) \
	  ctest --output-on-failure --timeout 300

# The fuzz targets as libFuzzer programs (clang), each run for FUZZ_SECONDS;
# any finding fails the target, and its input is kept under
# $(FUZZ_BUILD)/fuzz-work/findings/.
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 60

fuzz: deps
	scripts/configure fuzz $(FUZZ_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets
	$(SANITIZER_ENV) tests/fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

demo: build
	scripts/demo $(BUILD)

# The dashboard of the demo's readings, until Ctrl+C.
dashboard: build
	scripts/dashboard $(BUILD)

run: build
	$(BUILD)/src/app/torvalin

screenshot: build
	scripts/screenshot $(BUILD) docs/screenshot.png

screenshot-windows: windows
	scripts/screenshot-windows $(WINDOWS_BUILD) docs/screenshot-windows.png

screenshot-dashboard: build
	scripts/screenshot-dashboard $(BUILD) docs/dashboard.png docs/dashboard-phone.png

report-chart: build
	scripts/report-chart $(BUILD) docs/report-chart.png

bench: deps
	scripts/configure bench $(BUILD)-bench $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench
	scripts/bench $(BUILD)-bench

install: build
	cmake --install $(BUILD)

# The Debian packages torvalin-cli_<version>_<arch>.deb and
# torvalin_<version>_<arch>.deb, into $(BUILD)/; make test checks them.
package: build
	scripts/package $(BUILD)

# Windows: cross-built with mingw-w64 into $(WINDOWS_BUILD), tested under
# Wine. libcurl and GoogleTest for Windows are built once per machine into
# a cache outside the clone (scripts/windows-deps).
WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_FLAGS ?= $(CMAKE_FLAGS)

deps-windows:
	@scripts/install-deps --windows

windows: deps-windows
	deps=$$(scripts/windows-deps) && \
	scripts/configure windows $(WINDOWS_BUILD) \
	  -DTORVALIN_WINDOWS_DEPS="$$deps" $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD)

# The Windows tree's whole test suite under Wine.
test-windows: windows
	scripts/test-windows $(WINDOWS_BUILD)

# The zip and the installer for Windows users, the installer tried under
# Wine; both land in $(WINDOWS_BUILD)/packages.
package-windows: windows
	scripts/package-windows $(WINDOWS_BUILD)

# Raspberry Pi and other arm boards: the command-line program cross-built
# for Debian's arm64 and armhf into $(ARM_BUILD_PREFIX)arm64 and
# $(ARM_BUILD_PREFIX)armhf (cmake/linux-*.cmake), without the window and
# optimized as Debian builds its own packages for these boards, against a
# sysroot of Debian's own packages for that architecture that
# scripts/arm-sysroot makes once per machine; tested under qemu-user.
ARM_BUILD_PREFIX ?= build-
ARM_CMAKE_FLAGS ?= $(CMAKE_FLAGS)
ARM_ARCHES = arm64 armhf

.PHONY: deps-arm $(ARM_ARCHES:%=linux-%) $(ARM_ARCHES:%=test-%) \
  $(ARM_ARCHES:%=package-%) package-arm64-window clean-arm

deps-arm:
	@scripts/install-deps --arm

$(ARM_ARCHES:%=linux-%): linux-%: deps-arm
	sysroot=$$(scripts/arm-sysroot $*) && \
	scripts/configure $* $(ARM_BUILD_PREFIX)$* \
	  -DTORVALIN_SYSROOT="$$sysroot" $(ARM_CMAKE_FLAGS)
	cmake --build $(ARM_BUILD_PREFIX)$*

# The tree's suite under qemu-user, but for the packages' test, which
# package-arm64 and package-armhf run.
$(ARM_ARCHES:%=test-%): test-%: linux-%
	cd $(ARM_BUILD_PREFIX)$* && ctest --output-on-failure --timeout 600 \
	  -E '^packaging\.DebianPackages'

# torvalin-cli_<version>_<arch>.deb into the build folder, checked by
# lintian, unpacked into a scratch root and run there under qemu-user
# against the simulated meter.
$(ARM_ARCHES:%=package-%): package-%: linux-%
	scripts/package --check $(ARM_BUILD_PREFIX)$*

# The window for arm64 as well: the tree with Qt 6 from a sysroot of its
# own (Debian's arm64 Qt packages; moc and uic are the host's), without
# the tests, into $(ARM_BUILD_PREFIX)arm64-window; torvalin_<version>_arm64.deb
# and torvalin-cli's there, checked and tried under qemu-user as above.
ARM64_WINDOW_BUILD = $(ARM_BUILD_PREFIX)arm64-window
package-arm64-window: deps-arm
	sysroot=$$(scripts/arm-sysroot arm64 window) && \
	scripts/configure arm64-window $(ARM64_WINDOW_BUILD) \
	  -DTORVALIN_SYSROOT="$$sysroot" $(ARM_CMAKE_FLAGS) && \
	cmake --build $(ARM64_WINDOW_BUILD) && \
	scripts/package --check $(ARM64_WINDOW_BUILD)

clean-arm:
	rm -rf $(ARM_ARCHES:%=$(ARM_BUILD_PREFIX)%) $(ARM64_WINDOW_BUILD)

clean: clean-arm
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-release $(CHECK_BUILD) $(FUZZ_BUILD) \
	  $(WINDOWS_BUILD)

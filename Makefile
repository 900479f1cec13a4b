# Every target installs what is missing, configures and builds first, so
# each works on a fresh Debian 12 machine.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo bench run screenshot install clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300

demo: build
	scripts/demo $(BUILD)

run: build
	$(BUILD)/src/app/torvalin

screenshot: build
	scripts/screenshot $(BUILD) docs/screenshot.png

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTORVALIN_BUILD_BENCH=ON -DTORVALIN_BUILD_TESTS=OFF -DTORVALIN_BUILD_GUI=OFF \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench
	scripts/bench $(BUILD)-bench

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-bench

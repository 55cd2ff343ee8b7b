# The two commands of the README (make run, make test) do all the set-up.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build test run demo win32 bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j2
	@$(MAKE) --no-print-directory win32

# The client with the demo skin against the local demo platform, on this
# desktop; without a display, the scripted tour (see scripts/run-demo).
run: build
	@scripts/run-demo $(BUILD)

# The scripted tour under a virtual display: screenshots in $(BUILD)/demo/.
demo: build
	@scripts/demo-tour $(BUILD)

# The Windows cross-build: the mingw-w64 toolchain and the dependencies built
# from Debian's sources, the PE32 client, and a copy carrying the demo skin.
WIN32_BUILD ?= build-win32
.PHONY: test-wine
win32: $(BUILD)/build.ninja
	@scripts/install-win32-deps
	@scripts/build-win32-deps $(WIN32_BUILD)/deps
	@[ -f $(WIN32_BUILD)/build.ninja ] || cmake -S . -B $(WIN32_BUILD) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCLIENT_WIN32_DEPS=$(CURDIR)/$(WIN32_BUILD)/deps/prefix \
	  -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(WIN32_BUILD) --target client
	cmake --build $(BUILD) --target skinpack
	$(BUILD)/tools/skinpack/skinpack build skins/demo -o $(WIN32_BUILD)/demo-skin.zip
	$(BUILD)/tools/skinpack/skinpack append $(WIN32_BUILD)/platform/win32/client.exe $(WIN32_BUILD)/demo-skin.zip \
	  -o $(WIN32_BUILD)/client-demo.exe
	@file $(WIN32_BUILD)/platform/win32/client.exe | grep -q 'PE32 executable (GUI) Intel 80386' \
	  || { echo "win32: client.exe is not a PE32 GUI executable"; exit 1; }
	@echo "win32: $(WIN32_BUILD)/platform/win32/client.exe ($$(stat -c %s $(WIN32_BUILD)/platform/win32/client.exe) bytes)," \
	  "$(WIN32_BUILD)/client-demo.exe"

# The Windows build under Wine (32-bit) on a virtual display; not part of `make
# test` (see tests/wine/README.md).
test-wine: win32
	@scripts/install-win32-deps --wine
	tests/wine/run-wine-tests $(WIN32_BUILD)

bench: deps $(BUILD)/build.ninja
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIENT_BUILD_BENCH=ON -DCLIENT_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench --target skin_bench
	$(BUILD)-bench/bench/skin_bench
	cmake --build $(BUILD) --target client skinpack demo-platform
	bench/client/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-bench build-win32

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
	@if scripts/runs-i386; then \
	  echo "make test: this kernel runs i386 code: the Wine checks run on the PE32 product ($(WIN32_BUILD))"; \
	  $(MAKE) --no-print-directory test-wine; \
	else \
	  echo "make test: this kernel runs no i386 code: the PE32 product is compiled, the Wine checks run on the PE32+ twin ($(WIN64_BUILD))"; \
	  $(MAKE) --no-print-directory win32 && $(MAKE) --no-print-directory test-wine64; \
	fi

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
win32: $(BUILD)/build.ninja
	@scripts/build-windows i686 $(WIN32_BUILD) $(BUILD)

# The same sources as PE32+, for the Wine tests on machines whose kernel runs
# no 32-bit code (see tests/wine/README.md).
WIN64_BUILD ?= build-win64
.PHONY: win64 test-wine test-wine64
win64: $(BUILD)/build.ninja
	@scripts/build-windows x86_64 $(WIN64_BUILD) $(BUILD)

# The Windows build under Wine on a virtual display, against the demo platform.
test-wine64: win64
	@scripts/install-win32-deps --wine
	cmake --build $(BUILD) --target demo-platform
	tests/wine/run-wine-tests $(WIN64_BUILD) $(BUILD)

# The same checks on the PE32 product: needs a kernel that runs i386 code.
test-wine: win32
	@scripts/install-win32-deps --wine32
	cmake --build $(BUILD) --target demo-platform
	tests/wine/run-wine-tests $(WIN32_BUILD) $(BUILD)

# The client as it ships (Release, stripped) in its own tree, beside its peers.
bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIENT_BUILD_BENCH=ON -DCLIENT_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench --target skin_bench bridge_bench client skinpack demo-platform
	$(BUILD)-bench/bench/skin_bench
	bench/client/run-bench $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(WIN32_BUILD) $(WIN64_BUILD)

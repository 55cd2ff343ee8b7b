# The two commands of the README (make run, make test) do all the set-up.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build test run win32 bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure
	@$(MAKE) --no-print-directory win32

# The Linux client and the demo platform are not built yet; until they are, this
# packs the demo skin and shows what the client would read from it.
run: build
	@echo "run: the Linux client is not built yet; showing the demo skin it will carry."
	$(BUILD)/tools/skinpack/skinpack inspect skins/demo

# The Windows cross-build is not in the tree yet.
win32:
	@echo "win32: the Windows build is not available yet; nothing to build."

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIENT_BUILD_BENCH=ON -DCLIENT_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench --target skin_bench
	$(BUILD)-bench/bench/skin_bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench build-win32

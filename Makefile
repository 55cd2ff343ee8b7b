# The two commands of the README (make run, make test) do all the set-up.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build test run demo win32 bench clean fuzz test-sanitize install uninstall deb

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
	@$(MAKE) --no-print-directory test-sanitize

# Installs the client, the skin tool and the demo game with its menu entry
# (PREFIX, default /usr/local; DESTDIR for a staging folder); uninstall removes
# what the last install from this build put in place.
PREFIX ?= /usr/local
INSTALL_TARGETS = client skinpack demo-game package-docs
install: deps $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) --target $(INSTALL_TARGETS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --strip

uninstall: $(BUILD)/build.ninja
	DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target uninstall

# The Debian package of the same files, in $(BUILD)/deb/. CPack rewrites the
# install manifest with the package's paths: the one of a real install is kept.
deb: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target $(INSTALL_TARGETS)
	@manifest=$(BUILD)/install_manifest.txt; kept=$$(mktemp); \
	  if [ -f $$manifest ]; then cp $$manifest $$kept; else rm -f $$kept; fi; \
	  cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/deb; status=$$?; \
	  if [ -f $$kept ]; then mv $$kept $$manifest; else rm -f $$manifest; fi; \
	  rm -rf $(BUILD)/deb/_CPack_Packages; exit $$status
	@lintian --fail-on error $(BUILD)/deb/*.deb && echo "deb: $$(ls $(BUILD)/deb/*.deb)"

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

# The fuzz targets under libFuzzer with ASan and UBSan (clang), in a build of
# their own; each runs FUZZ_SECONDS from its seed corpus in fuzz/corpus/.
# (make test replays the same corpus through plain builds of the targets.)
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_skin_package fuzz_png fuzz_service_json fuzz_server_list
fuzz:
	@scripts/install-deps --fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCLIENT_FUZZ=ON -DCLIENT_WERROR=OFF -DCLIENT_BUILD_TESTS=OFF \
	  -DCLIENT_BUILD_TOOLS=OFF
	cmake --build $(FUZZ_BUILD) --target $(FUZZ_TARGETS)
	fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The tests labelled "nodisplay" (the fake platform's, skin, update, tools, the
# fuzz corpus replays), built with ASan and UBSan in a build of their own.
SANITIZE_BUILD ?= build-sanitize
# -O1 with line tables only: half the compile time of -O2 -g, and the reports
# still name file and line.
SANITIZE_OPT = -O1 -g1 -DNDEBUG
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_SANITIZE=address,undefined \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(SANITIZE_OPT)" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(SANITIZE_OPT)"
	cmake --build $(SANITIZE_BUILD) --target nodisplay_tests $(FUZZ_TARGETS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j2 -L nodisplay

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(WIN32_BUILD) $(WIN64_BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD)

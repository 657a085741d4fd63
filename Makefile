# The two commands of the README: `make run` and `make test`. Both do all the set-up.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs: a short smoke run in `make test`, longer in `make fuzz`.
SMOKE_SECONDS ?= 8
FUZZ_SECONDS  ?= 300
CLANG_BUILD ?= build-clang
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all setup configure build run test test-asan test-clang fuzz-build fuzz-smoke fuzz bench format
.PHONY: web web-run test-web

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIMZO_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/plimzo

# clang-tidy first (checks in .clang-tidy, findings are errors); then the suite runs twice: a
# normal GCC build with warnings as errors, and a clang build (the phones' compiler) with
# AddressSanitizer + UndefinedBehaviorSanitizer, float-to-integer overflow checks and leak
# checking (full stacks, so that only the font libraries' own process-long caches are
# suppressed); then a short run of every fuzz target. The same sanitizers under GCC, whose
# unoptimised build runs the suite about four times slower, are `make test-asan`: kept out of
# `make test` so that a run stays well within CI's time on two cores.
test: build
	@scripts/run-clang-tidy $(BUILD) $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-clang
	@$(MAKE) --no-print-directory fuzz-smoke

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPLIMZO_WERROR=ON -DPLIMZO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS)

# Every reader of outside bytes under libFuzzer with ASan and UBSan (float-cast-overflow too),
# built with clang in its own folder; seeded from res/ (made by the normal build) and fuzz/corpus/.
fuzz-build: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPLIMZO_WERROR=ON -DPLIMZO_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target plimzo_fuzz_targets

fuzz-smoke: build fuzz-build
	@JOBS=$(JOBS) fuzz/run-fuzz $(FUZZ_BUILD) $(SMOKE_SECONDS)

fuzz: build fuzz-build
	@JOBS=$(JOBS) fuzz/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# -O1: the sanitizers' checks stay, the build and the suite stay quick enough for CI.
test-clang: setup
	@CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DPLIMZO_WERROR=ON -DPLIMZO_SANITIZE=ON >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target plimzo_benchmarks
	@$(BUILD)/bench/run-benchmarks

format:
	@git ls-files '*.cpp' '*.h' '*.mm' | xargs clang-format -i

# The browser build (README, "The game in a browser"): WebAssembly through Debian's emscripten
# into build-web/, served on a loopback port by web-run (WEB_HOST=0.0.0.0 lets a phone on the
# same network in).
WEB_BUILD ?= build-web
WEB_HOST  ?= 127.0.0.1
WEB_PORT  ?= 8800

web: build
	@JOBS=$(JOBS) web/build $(WEB_BUILD)

# The browser tests in headless Chromium (README): not part of `make test`, run by CI after it.
test-web: web
	@web/test/run $(WEB_BUILD) $(BUILD)

web-run: web
	@echo "serving $(WEB_BUILD) at http://$(WEB_HOST):$(WEB_PORT)/"
	@python3 -m http.server --bind $(WEB_HOST) --directory $(WEB_BUILD) $(WEB_PORT)

# make run    play in a window
# make test   build and run every test, then again under ASan+UBSan
# make bench  the benchmarks
# make fuzz   every fuzz target for FUZZ_SECONDS (default 60) each
# make soak   the bot's endless runs: ROOMS rooms over SEEDS seeds (default 10000 over 100),
#             in SOAK_JOBS processes (default 6)
# make web    the game for the browser in build-web/; make serve-web serves it on 127.0.0.1
.PHONY: deps build run test test-plain test-sanitize test-fuzz fuzz fuzz-build bench clean soak \
  web serve-web test-web

JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# How long make test runs each fuzz target over its corpus.
FUZZ_SMOKE_SECONDS ?= 5
WEB_BUILD ?= build-web
# Where scripts/build-web-deps put the browser's SDL2, SDL2_mixer, pugixml and SQLite.
WEB_PREFIX ?= $(HOME)/.cache/tilecrypt-web/prefix
WEB_JOBS ?= $(JOBS)
WEB_PORT ?= 8000
# Debian's emscripten finds its JavaScript modules only through NODE_PATH.
EMENV = NODE_PATH=$${NODE_PATH:-/usr/share/nodejs}

deps:
	@TILECRYPT_WEB_PREFIX=$(WEB_PREFIX) scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILECRYPT_BENCH=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tilecrypt $(ARGS)

test: deps test-plain test-sanitize test-fuzz test-web

test-plain: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The sanitizer configuration is built with clang, so both compilers see the code with -Werror.
$(SAN_BUILD)/build.ninja:
	CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILECRYPT_SANITIZE=ON -DTILECRYPT_BENCH=OFF

test-sanitize: $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# The fuzz targets (fuzz/targets.txt) in a clang build of their own: coverage, ASan and UBSan, and
# assertions on.
$(FUZZ_BUILD)/build.ninja:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DTILECRYPT_FUZZ=ON -DTILECRYPT_BENCH=OFF

fuzz-build: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: deps fuzz-build
	fuzz/run --build $(FUZZ_BUILD) --seconds $(FUZZ_SECONDS) --jobs $(JOBS)

# A smoke run: every target over its corpus and a few seconds of fuzzing, to catch regressions.
test-fuzz: fuzz-build
	fuzz/run --build $(FUZZ_BUILD) --seconds $(FUZZ_SMOKE_SECONDS) --jobs $(JOBS)

$(BENCH_BUILD)/build.ninja:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILECRYPT_BENCH=ON

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target tilecrypt_bench tilecrypt
	$(BENCH_BUILD)/tilecrypt_bench $(ARGS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)

# The browser build: the same sources through emscripten, the page and the packed assets.
$(WEB_BUILD)/build.ninja:
	$(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTILECRYPT_WEB_PREFIX=$(WEB_PREFIX)

web: deps $(WEB_BUILD)/build.ninja
	$(EMENV) cmake --build $(WEB_BUILD) -j $(WEB_JOBS)

serve-web: web
	@echo "Tilecrypt in the browser: open http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

# Headless Chromium at phone size with touch plays the browser build; the desktop build draws the
# frame the browser's picture is compared with.
test-web: web $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target tilecrypt
	python3 tests/web/browser_test.py --web $(WEB_BUILD) --desktop $(BUILD)/tilecrypt

# The pictures of the browser build in docs/web/.
.PHONY: web-screenshots
web-screenshots: web $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target tilecrypt
	python3 tests/web/browser_test.py --web $(WEB_BUILD) --desktop $(BUILD)/tilecrypt --shots docs/web

# The long soak: every turn's board checked, every run played twice; prints rooms per second.
# The seeds are split over SOAK_JOBS processes (scripts/soak), each with a store of its own.
# A failed run's replay is written into $(BUILD)/soak-replays (tilecrypt --replay FILE plays it).
ROOMS ?= 10000
SEEDS ?= 100
SOAK_JOBS ?= 6
soak: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target tilecrypt
	scripts/soak --exe $(BUILD)/tilecrypt --rooms $(ROOMS) --seeds $(SEEDS) --jobs $(SOAK_JOBS) \
	  --out $(BUILD)/soak-replays --work $(BUILD)/soak-work

# The endless generator's bot run over all 1,000 rooms (50 seeds of 20), beyond the suite's 200.
.PHONY: soak-rooms
soak-rooms: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	TILECRYPT_SOAK_SEEDS=50 $(BUILD)/tilecrypt_tests --gtest_filter='EndlessTest.ABotBreakingTheAdvancingGate*'

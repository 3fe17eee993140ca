# make run    play in a window
# make test   build and run every test, then again under ASan+UBSan
# make bench  the benchmarks
.PHONY: deps build run test test-plain test-sanitize bench clean

JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILECRYPT_BENCH=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tilecrypt $(ARGS)

test: deps test-plain test-sanitize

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

$(BENCH_BUILD)/build.ninja:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILECRYPT_BENCH=ON

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target tilecrypt_bench tilecrypt
	$(BENCH_BUILD)/tilecrypt_bench $(ARGS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)

# The endless generator's bot run over all 1,000 rooms (50 seeds of 20), beyond the suite's 200.
.PHONY: soak-rooms
soak-rooms: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	TILECRYPT_SOAK_SEEDS=50 $(BUILD)/tilecrypt_tests --gtest_filter='EndlessTest.ABotBreakingTheAdvancingGate*'

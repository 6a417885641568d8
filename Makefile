# make run   — install what is missing, build, start Kestrelux
# make test  — install what is missing, build, run every test headless (with CI=true: built with the sanitizers)
# make fuzz  — build the fuzz targets with clang into build-fuzz (run one: build-fuzz/tests/fuzz/fuzz_<name> tests/fuzz/corpus/<name>)
# make screens — draw every screen, light and dark, into $(BUILD)/screens/
# make figures — build the benchmarks and take the start-up, memory and latency figures side by side (bench/figures.sh)
MAKEFLAGS   += --no-print-directory
JOBS        ?= $(shell nproc)
BUILD       ?= build
RUN_BUILD   ?= build-release
SAN_BUILD   ?= build-sanitize
FUZZ_BUILD  ?= build-fuzz
CMAKE_FLAGS ?=
# Ninja starts a target's sources as soon as the headers they need are generated, not after its libraries link.
GENERATOR   ?= Ninja

# Let ccache (when installed) reuse objects between checkouts of the tree in other folders.
export CCACHE_BASEDIR   := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all setup build run test test-sanitize bench figures fuzz screens clean

all: build

setup:
	@scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

ifeq ($(CI),true)
# CI builds the tests once, with AddressSanitizer and UndefinedBehaviorSanitizer, and runs each of them there.
test: test-sanitize
else
test: build
	scripts/test-session ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
endif

$(SAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SAN_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DKESTRELUX_SANITIZE=ON $(CMAKE_FLAGS)

test-sanitize: setup $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/ubsan.supp \
		scripts/test-session ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

$(RUN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(RUN_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

run: setup $(RUN_BUILD)/CMakeCache.txt
	cmake --build $(RUN_BUILD) -j $(JOBS) --target kestrelux
	$(RUN_BUILD)/bin/kestrelux

bench: setup
	cmake -S . -B build-bench $(if $(wildcard build-bench/CMakeCache.txt),,-G "$(GENERATOR)") -DCMAKE_BUILD_TYPE=Release -DKESTRELUX_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)

figures: bench
	bench/figures.sh build-bench

$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DKESTRELUX_FUZZ=ON $(CMAKE_FLAGS)

fuzz: setup $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz

screens: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target kestrelux-screens
	$(BUILD)/bin/kestrelux-screens $(BUILD)/screens

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(SAN_BUILD) $(FUZZ_BUILD) build-bench

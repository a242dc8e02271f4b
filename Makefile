# The two commands of the README:
#   make run   installs what is missing, builds, and opens QUELT on an example files area
#   make test  installs what is missing, builds, and runs every test
# and for developers and CI:
#   make sanitize  every test, end-to-end journeys included, built with
#                  AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/)
#   make fuzz      each fuzzer of fuzz/ for FUZZ_SECONDS, FUZZ_JOBS at a time
#                  (build-fuzz/, clang)
# CMAKE_ARGS passes options to CMake, such as -DQUELT_WERROR=ON.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
CMAKE_ARGS ?=

.PHONY: run test build deps bench clean sanitize fuzz

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@scripts/run-example.sh $(BUILD)

bench: build
	@scripts/run-benchmarks.sh $(BUILD)

sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DQUELT_SANITIZE=ON -DQUELT_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@scripts/run-sanitized-tests.sh $(SANITIZE_BUILD) $(JOBS)

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUELT_FUZZ=ON \
	  -DQUELT_TESTS=OFF -DQUELT_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)

# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: run test build deps bench fuzz clean format

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORBELLE_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/src/app/corbelle

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORBELLE_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORBELLE_TESTS=OFF -DCORBELLE_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bench/run-all

# Each fuzz target runs FUZZ_SECONDS (one minute unless given) on its seed corpus in tests/fuzz.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCORBELLE_TESTS=OFF -DCORBELLE_SANITIZE=ON -DCORBELLE_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzz_fx_input fuzz_wave_format
	tests/fuzz/run build/fuzz $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

# The two commands of the README, `make run` and `make test`, and the others it and docs/testing.md
# name. Each installs the packages of its purpose first (scripts/install-deps).
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
TEST_RELEASE_DIR := build/test-release
TEST_TSAN_DIR := build/test-tsan
# A compiler cache speeds up the repeated builds of `make test` where one is installed.
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE := cmake -G Ninja $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))
CTEST := ctest --output-on-failure -j $(JOBS) --timeout 600
TEST_DEBUG_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DCORBELLE_SANITIZE=ON -DCORBELLE_WERROR=ON

.PHONY: run test test-debug test-release test-tsan unit build deps bench fuzz package clean format

deps:
	scripts/install-deps run

build: deps
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCORBELLE_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/src/app/corbelle

# Every test but the end-to-end runs in a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then every test in the Release build that ships (the end-to-end runs
# drive that program), then the capture and platform tests (the capture thread and its queue)
# under ThreadSanitizer. Warnings are errors in all three.
test:
	scripts/install-deps test
	$(MAKE) test-debug
	$(MAKE) test-release
	$(MAKE) test-tsan

test-debug:
	$(CMAKE) -S . -B $(TEST_DIR) $(TEST_DEBUG_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && $(CTEST) -LE '^e2e$$'

test-release:
	$(CMAKE) -S . -B $(TEST_RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCORBELLE_TESTS=ON -DCORBELLE_WERROR=ON
	cmake --build $(TEST_RELEASE_DIR) -j $(JOBS)
	cd $(TEST_RELEASE_DIR) && $(CTEST)

test-tsan:
	$(CMAKE) -S . -B $(TEST_TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCORBELLE_TSAN=ON -DCORBELLE_WERROR=ON
	cmake --build $(TEST_TSAN_DIR) -j $(JOBS) --target tests_capture tests_platform
	cd $(TEST_TSAN_DIR) && $(CTEST) -L '^(capture|platform)$$' -LE '^dbus$$'

# The quick loop: the unit tests alone, in the sanitizer build of test-debug, whose objects it
# shares; only the binaries with unit cases are built.
unit:
	$(CMAKE) -S . -B $(TEST_DIR) $(TEST_DEBUG_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS) --target tests_unit
	cd $(TEST_DIR) && $(CTEST) -L '^unit$$'

bench: build
	scripts/install-deps bench
	$(CMAKE) -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCORBELLE_TESTS=OFF -DCORBELLE_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bench/run-all

# Each fuzz target runs FUZZ_SECONDS (one minute unless given) on its seed corpus in tests/fuzz.
FUZZ_SECONDS ?= 60
fuzz:
	scripts/install-deps fuzz
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCORBELLE_TESTS=OFF -DCORBELLE_SANITIZE=ON -DCORBELLE_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzz_fx_input fuzz_wave_format fuzz_fx_options \
	  fuzz_settings
	tests/fuzz/run build/fuzz $(FUZZ_SECONDS)

# The Debian package of the Release build in build/release, into build/package, checked by lintian
# (an error fails the target; docs/packaging.md lists the warnings that remain and why).
PACKAGE_DIR := build/package
package:
	scripts/install-deps package
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCORBELLE_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	rm -rf $(PACKAGE_DIR)
	cpack --config $(RELEASE_DIR)/CPackConfig.cmake -B $(PACKAGE_DIR)
	lintian --fail-on error --info $(PACKAGE_DIR)/*.deb
	@ls $(PACKAGE_DIR)/*.deb

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

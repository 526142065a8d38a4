# Korvane: build, run and test. `make run` starts the engine for this CPU;
# `make test` builds everything and runs every test.
BUILD_DIR ?= build/release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# ON turns every compiler warning into an error (CI builds this way).
WERROR ?= OFF
# The programs people run (`make run`, `make install`, `make EXE=`) are
# profile-guided where the compiler can do it; the edit-build-test loop
# (`make build`, `make test`) goes without the profile, which would train
# again after every edit. -U lets CMake choose its default (on for a g++
# Release build); CMAKE_FLAGS=-DKORVANE_PGO=... still decides either way.
PGO_FLAG ?= -DKORVANE_PGO=OFF
run install engine: PGO_FLAG = -UKORVANE_PGO
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := command_loop fen tablebase

# The AVX2 program needs all of these instructions (LZCNT shows as abm);
# otherwise the generic one runs.
CPU_FLAGS := $(shell grep -m1 '^flags' /proc/cpuinfo 2>/dev/null)
AVX2_FLAGS := avx2 fma bmi1 bmi2 abm popcnt
ifeq ($(sort $(filter $(AVX2_FLAGS),$(CPU_FLAGS))),$(sort $(AVX2_FLAGS)))
PROGRAM := korvane-avx2
else
PROGRAM := korvane-generic
endif

.PHONY: all build build-clang engine install run test test-deep test-sanitize test-tsan fuzz fuzz-build bench clean format-check

# `make EXE=path [CXX=compiler]`, as testing frameworks such as OpenBench run
# it: only the program for this processor, built by that compiler in a build
# directory of its own, written to path.
ifneq ($(EXE),)
ENGINE_BUILD_DIR := build/engine-$(notdir $(CXX))
all: engine
else
all: build
endif

engine:
	cmake -S . -B $(ENGINE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(CXX) \
	  -DKORVANE_TESTS=OFF -DKORVANE_BENCHMARKS=OFF $(PGO_FLAG) $(CMAKE_FLAGS)
	cmake --build $(ENGINE_BUILD_DIR) -j $(JOBS) --target $(PROGRAM)
	cp $(ENGINE_BUILD_DIR)/$(PROGRAM) $(EXE)

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKORVANE_WERROR=$(WERROR) $(PGO_FLAG) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# make install PREFIX=/usr/local: the two programs, the korvane command that
# picks one for the processor, and the manual page.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Everything (programs, tests, benchmarks) built by clang instead of g++.
build-clang:
	cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_WERROR=$(WERROR)
	cmake --build build/clang -j $(JOBS)

run: build
	@exec $(BUILD_DIR)/$(PROGRAM)

# Every fast test in Release, then the threaded ones under ThreadSanitizer.
test: build
	cd $(BUILD_DIR) && ctest -LE deep -j $(JOBS) --output-on-failure --timeout 1200
	$(MAKE) test-tsan

# The long perft counts and other slow checks.
test-deep: build
	cd $(BUILD_DIR) && ctest -L deep -j $(JOBS) --output-on-failure --timeout 3600

# Every fast test under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_BENCHMARKS=OFF
	cmake --build build/sanitize -j $(JOBS)
	cd build/sanitize && ctest -LE deep -j $(JOBS) --output-on-failure --timeout 1200

# The threaded tests under ThreadSanitizer.
test-tsan:
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TSAN=ON -DKORVANE_BENCHMARKS=OFF
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && ctest -L threads -j $(JOBS) --output-on-failure --timeout 1200

# The libFuzzer programs, built by clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz.
fuzz-build:
	@tests/fuzz/check-toolchain
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_FUZZ=ON \
	  -DKORVANE_TESTS=OFF -DKORVANE_BENCHMARKS=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets

# Each fuzz target for FUZZ_SECONDS from its seed corpus (tests/fuzz/corpus).
# Any crash, sanitizer report, leak, slow input or memory blow-up fails, with
# the input kept in build/fuzz/findings.
fuzz: fuzz-build
	@for target in $(FUZZ_TARGETS); do \
	  tests/fuzz/run-target build/fuzz $$target $(FUZZ_SECONDS) || exit 1; \
	done

clean:
	rm -rf build

# Every C++ source of the project as clang-format (.clang-format) writes it.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

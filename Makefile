# Two entry points: `make demo` and `make test`. Everything else is CMake.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build build-asan test unit-asan e2e-asan clang demo install clean fuzz fuzz-deps cross portable

all: build

# Tools the build needs; installed as root from Debian, otherwise the command is printed.
DEB_PACKAGES = cmake g++ clang make libgtest-dev openjdk-17-jdk-headless groff-base
deps:
	@missing=""; \
	command -v cmake >/dev/null || missing="$$missing cmake"; \
	command -v groff >/dev/null || missing="$$missing groff-base"; \
	command -v g++ >/dev/null || missing="$$missing g++"; \
	command -v clang++ >/dev/null || missing="$$missing clang"; \
	[ -f /usr/include/gtest/gtest.h ] || missing="$$missing libgtest-dev"; \
	command -v javac >/dev/null || missing="$$missing openjdk-17-jdk-headless"; \
	for triplet in $(CROSS_TRIPLETS); do \
	  command -v $$triplet-g++ >/dev/null || missing="$$missing g++-$$triplet"; \
	  command -v qemu-$${triplet%%-*} >/dev/null || missing="$$missing qemu-user"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing || exit 1; \
	  else \
	    echo "missing tools; run as root: apt-get update && apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLAUNCHER_PORTABLE_BUILD=$(CURDIR)/$(PORTABLE_BUILD) -DLAUNCHER_CROSS_BUILD=$(CURDIR)/$(CROSS_BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLAUNCHER_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target launcher_unit_tests launcher

unit-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The end-to-end tests of the launcher's own code paths (command line,
# extraction, instructions, launch scripts, signals and job control, full disk,
# temporary directories, hostile arguments) again, with the sanitized launcher
# packed and run in place of $(BUILD)'s; test programs and mklauncher are
# $(BUILD)'s. Left out: the damaged-file mutations, which start the launcher
# hundreds of times (minutes under ASan for no other code path), and the tests
# that run the example installer, packed with $(BUILD)'s launcher. Adds about
# 20 s to make test.
ASAN_E2E = launcher_e2e_tests=* payload_e2e_tests=* instructions_e2e_tests=* launchscript_e2e_tests=* \
  endings_e2e_tests=* hardening_e2e_tests=-HardeningDamagedFileTest.*:HardeningSignalsTest.SignalAtARandomPoint*
e2e-asan: build-asan
	@set -f; for run in $(ASAN_E2E); do \
	  program=$${run%%=*}; filter=$${run#*=}; \
	  echo "== $$program ($$filter) with $(ASAN_BUILD)/launcher/launcher"; \
	  LAUNCHER_UNDER_TEST=$(CURDIR)/$(ASAN_BUILD)/launcher/launcher \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(BUILD)/tests/$$program --gtest_brief=1 "--gtest_filter=$$filter" || exit 1; \
	done

# The launcher, mklauncher and the unit tests built with clang++, every
# warning an error: the sources stay warning-free with both compilers. Not
# part of make test: a second full build of the libraries and unit tests.
CLANG_BUILD ?= build-clang
clang: deps
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror -DLAUNCHER_NATIVE=OFF $(CMAKE_FLAGS)
	cmake --build $(CLANG_BUILD) -j $(JOBS) --target launcher mklauncher launcher_unit_tests

# The other builds first: the build tree's toolkit takes in the cross stubs.
test: portable cross build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) unit-asan e2e-asan

# The launcher with POSIX calls only; make test runs its end-to-end tests.
PORTABLE_BUILD ?= build-portable
portable: deps
	cmake -S . -B $(PORTABLE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_PORTABLE=ON \
	  -DLAUNCHER_TESTS=OFF -DLAUNCHER_NATIVE=OFF $(CMAKE_FLAGS)
	cmake --build $(PORTABLE_BUILD) -j $(JOBS) --target launcher

# The launcher, mklauncher and their stub for each machine of
# cmake/toolchains/, in $(CROSS_BUILD)/<triplet>/ (the JNI libraries for
# ARM64 too); make test runs their end-to-end tests under qemu-user.
CROSS_BUILD    ?= build-cross
CROSS_TRIPLETS ?= aarch64-linux-gnu s390x-linux-gnu
cross: deps
	@for triplet in $(CROSS_TRIPLETS); do \
	  native=OFF; [ $$triplet = aarch64-linux-gnu ] && native=ON; \
	  cmake -S . -B $(CROSS_BUILD)/$$triplet -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$$triplet.cmake \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_NATIVE=$$native $(CMAKE_FLAGS) >/dev/null && \
	  cmake --build $(CROSS_BUILD)/$$triplet -j $(JOBS) || exit 1; \
	  echo "== $(CROSS_BUILD)/$$triplet"; \
	done

# Packs the example installer and runs it: it finds this machine's JVM, starts
# the installer with two arguments, and the installer writes one file. Builds
# only what the example needs (the launcher, mklauncher, the verify class and
# the example's jar), not the tests.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target hello_setup
	@dest=$$(mktemp -d); \
	echo "== $(BUILD)/examples/hello-setup.bin \"hello world\" --dest $$dest"; \
	$(BUILD)/examples/hello-setup.bin "hello world" --dest "$$dest"; status=$$?; \
	echo "== launcher exit status: $$status; installed: $$(ls $$dest)"; \
	rm -rf "$$dest"; exit $$status

# The toolkit for installer authors: bin/mklauncher, the stubs, the verify
# class, the JNI libraries, the man pages and the guide below PREFIX. The
# tree can be moved anywhere afterwards.
PREFIX ?= /usr/local
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target toolkit
	cmake --install $(BUILD) --prefix $(PREFIX)

# Fuzzing, never part of `make test`: builds the libFuzzer targets with clang
# (ASan + UBSan) in $(FUZZ_BUILD) and runs each for FUZZ_SECONDS, FUZZ_PARALLEL
# at a time. Findings land in $(FUZZ_BUILD)/findings/; see fuzz/run.sh.
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_PARALLEL ?= 2
fuzz-deps:
	@if ! command -v clang++ >/dev/null || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' \
	    | clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing: clang libclang-rt-dev (libFuzzer)"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y clang libclang-rt-dev || exit 1; \
	  else \
	    echo "clang with libFuzzer is missing; run as root: apt-get update && apt-get install -y clang libclang-rt-dev"; exit 1; \
	  fi; \
	fi

fuzz: deps fuzz-deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_PARALLEL=$(FUZZ_PARALLEL) fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(PORTABLE_BUILD) $(CROSS_BUILD)

# ZazIze: the front door. `make run` and `make test` set up what is missing
# on a fresh Debian machine first.

BUILD      ?= build
BUILD_ASAN ?= build-asan
PREFIX     ?= /usr/local
CMAKE_FLAGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

ifneq ($(CI),)
CMAKE_FLAGS += -DZAZIZE_WERROR=ON
endif

.PHONY: all build deps test-deps run test test-asan install deb bench fuzz clean

all: build

# What building and running the program needs, and no more.
deps:
	@scripts/install-deps

# Everything the tests need besides.
test-deps:
	@scripts/install-deps test

# A build directory made by `make run` or `make` leaves the tests out, so it
# needs no GoogleTest; `make test` turns them on in the same directory.
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DZAZIZE_TESTS=OFF $(CMAKE_FLAGS)

# Just the program, build/zazize.
build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target zazize

run: deps build
	@mkdir -p $(BUILD)/demo
	@if [ ! -e $(BUILD)/demo/.seeded ]; then cp -R examples/demo/. $(BUILD)/demo/ && touch $(BUILD)/demo/.seeded; fi
	@if [ ! -e $(BUILD)/demo/bbbs ]; then cp -R examples/bbbs $(BUILD)/demo/bbbs; fi
	cd $(BUILD)/demo && ../zazize

test: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DZAZIZE_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: test-deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DZAZIZE_SANITIZE=ON -DZAZIZE_TESTS=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

# `make install PREFIX=/usr DESTDIR=/tmp/stage` stages an install for packaging.
DESTDIR ?=
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, written into $(BUILD); its path is printed last. It
# needs only the program built, not the tests.
deb: deps $(BUILD)/build.ninja
	@scripts/install-deps deb
	cmake --build $(BUILD) -j $(JOBS) --target zazize
	rm -f $(BUILD)/zazize_*.deb
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/zazize_*.deb

bench:
	@scripts/install-deps bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAZIZE_BENCH=ON -DZAZIZE_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	build-bench/menu_bench

# A short, fixed run of the fuzz targets (libFuzzer, clang).
FUZZ_SECONDS ?= 45
fuzz:
	@scripts/install-deps fuzz
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAZIZE_FUZZ=ON -DZAZIZE_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus_config build-fuzz/corpus_external_bbb build-fuzz/corpus_keys
	build-fuzz/tests/fuzz/fuzz_config_reader -max_total_time=$(FUZZ_SECONDS) -timeout=10 build-fuzz/corpus_config tests/fuzz/corpus_config
	build-fuzz/tests/fuzz/fuzz_external_bbb -max_total_time=$(FUZZ_SECONDS) -timeout=10 build-fuzz/corpus_external_bbb tests/fuzz/corpus_external_bbb
	build-fuzz/tests/fuzz/fuzz_key_decoder -max_total_time=$(FUZZ_SECONDS) -timeout=10 build-fuzz/corpus_keys tests/fuzz/corpus_keys

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-bench build-fuzz

# make run: install what is missing, build, start the game.
# make test: install what is missing, build, run every test headless.
# make bench: release build of the benchmarks, then run them.
# PRESET picks the build (dev, ci, release); ARGS are passed to the game.

PRESET ?= dev
JOBS ?= $(shell nproc)
ARGS ?=

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps configure build run test bench format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/dustrek $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target benches
	@for b in build/release/tests/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

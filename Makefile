# make run: install what is missing, build, start the game.
# make test: install what is missing, build, run every test headless.
# make bench: release build of the benchmarks, then run them.
# make server: the game server on this machine (SERVER_ARGS: --port N, --data FOLDER); Ctrl-C stops it.
# make run-online: the game server, then the game pointed at it; the game's end or Ctrl-C stops both.
# make soak: the online tracks' walk repeated against the test server with faults for SOAK_MINUTES.
# make fuzz: clang build of the fuzz targets, then each runs FUZZ_SECONDS (FUZZ_JOBS side by side).
# make gcc-check: GCC's front end over every unit, warnings as errors (CI builds with clang: what only
#   GCC warns of shows).
# PRESET picks the build (dev, ci, release); ARGS are passed to the game.

PRESET ?= dev
JOBS ?= $(shell nproc)
ARGS ?=
SERVER_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
SOAK_MINUTES ?= 20

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps configure build run server run-online test soak bench fuzz gcc-check format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/dustrek $(ARGS)

server: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target dustrek_server
	./build/$(PRESET)/dustrek_server $(SERVER_ARGS)

run-online: build
	SERVER_ARGS="$(SERVER_ARGS)" bash scripts/run-online.sh build/$(PRESET) $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

soak: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target dustrek_e2e_tests
	cd build/$(PRESET)/tests && DUSTREK_SOAK_SECONDS=$$(( $(SOAK_MINUTES) * 60 )) \
		./dustrek_e2e_tests --gtest_filter='GameSoak.*'

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target benches
	@for b in build/release/tests/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_all soundgen
	bash tests/fuzz/run_fuzz.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

gcc-check: deps
	cmake --preset gcc-check
	bash scripts/front-end-check.sh build/gcc-check all $(JOBS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

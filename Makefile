# Quick start: `make run` runs the sketch, `make test` runs every test. Both
# install what is missing, configure and build first; each builds only what it
# needs. The build trees are the presets of CMakePresets.json: build/ (default),
# build-asan/ (asan) and build-release/ (release).
.PHONY: all deps run test bench clean

all: build/CMakeCache.txt
	cmake --build --preset default

deps:
	@scripts/deps.sh $(DEPS_ARGS)

build/CMakeCache.txt: | deps
	cmake --preset default

build-asan/CMakeCache.txt: | deps
	cmake --preset asan

build-release/CMakeCache.txt: | deps
	cmake --preset release

# The sketch in a window; without a display, a 6-second recording of it instead.
RUN_TARGETS := $(if $(DISPLAY),mousesketch,mousesketch-record)
run: deps build/CMakeCache.txt
	cmake --build --preset default --target $(RUN_TARGETS)
	scripts/run.sh build

# The plain suite, then the same suite built with ASan, its leak check and
# UBSan; one verdict line for both.
test: DEPS_ARGS = --tests
test: deps build/CMakeCache.txt build-asan/CMakeCache.txt
	cmake --build --preset default
	cmake --build --preset asan
	scripts/test.sh

# The sketch against its bare GLUT lower bound on a private Xvfb, in a Release
# build of its own; BENCH_ARGS passes options to the benchmark (e.g.
# BENCH_ARGS="--rounds 9", "--soak-frames 100000").
BENCH_ARGS ?=
bench: deps build-release/CMakeCache.txt
	cmake --build --preset release --target mousesketch_bench
	build-release/bench/mousesketch_bench --own-server $(BENCH_ARGS)

clean:
	rm -rf build build-asan build-release

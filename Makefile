# Quick start: `make run` runs the sketch, `make test` runs every test. Both
# install what is missing, configure and build first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $$(nproc)

run: build
	scripts/run.sh $(BUILD)

# `make test` runs the plain suite, then the same suite built with ASan, its
# leak check and UBSan, in a build tree of its own.
ASAN_BUILD ?= build-asan

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMOUSESKETCH_SANITIZE=ON

test: build $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $$(nproc)
	scripts/test.sh $(BUILD) $(ASAN_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)

# `make bench`: the sketch against its bare GLUT lower bound on a private Xvfb,
# in a Release build of its own; BENCH_ARGS passes options to the benchmark
# (e.g. --rounds 9, --soak-frames 100000).
BENCH_BUILD ?= build-release
BENCH_ARGS ?=
.PHONY: bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMOUSESKETCH_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD) -j $$(nproc) --target mousesketch_bench
	$(BENCH_BUILD)/bench/mousesketch_bench --own-server $(BENCH_ARGS)

# Quick start: `make run` runs the sketch, `make test` runs every test,
# `make web` serves the sketch and the examples as web pages. Each installs
# what is missing, configures and builds first, and builds only what it
# needs. The build trees are the presets of CMakePresets.json: build/
# (default), build-asan/ (asan), build-release/ (release), build-web/ (web),
# and build-install/ and build-web-install/ (the framework alone, to install).
.PHONY: all deps run test bench web clean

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

build-web/CMakeCache.txt: | deps
	cmake --preset web

# The sketch in a window; without a display, a 6-second recording of it instead.
RUN_TARGETS := $(if $(DISPLAY),mousesketch,mousesketch-record)
run: deps build/CMakeCache.txt
	cmake --build --preset default --target $(RUN_TARGETS)
	scripts/run.sh build

# The plain suite, then the same suite built with ASan, its leak check and
# UBSan; one verdict line for both. The plain suite holds the browser tests,
# against the web tree's pages.
test: DEPS_ARGS = --tests --web
test: deps build/CMakeCache.txt build-asan/CMakeCache.txt build-web/CMakeCache.txt
	cmake --build --preset default
	cmake --build --preset asan
	cmake --build --preset web
	scripts/test.sh

# The sketch against its bare GLUT lower bound on a private Xvfb, in a Release
# build of its own, and the pages in a headless browser; BENCH_ARGS passes
# options to the benchmark (e.g. BENCH_ARGS="--rounds 9", "--soak-frames 100000").
BENCH_ARGS ?=
bench: DEPS_ARGS = --web
bench: deps build-release/CMakeCache.txt build-web/CMakeCache.txt
	cmake --build --preset web
	cmake --build --preset release --target mousesketch_bench
	build-release/bench/mousesketch_bench --own-server --web $(BENCH_ARGS)

# The sketch and the examples as web pages, built in build-web/ and served on
# 127.0.0.1 (port 8000, or a free one when it is taken; WEB_PORT=N chooses);
# the address of each page is printed. Ctrl-C stops the server.
WEB_PORT ?=
web: DEPS_ARGS = --web
web: deps build/CMakeCache.txt build-web/CMakeCache.txt
	cmake --build --preset web
	cmake --build --preset default --target mousesketch_serve
	build/harness/mousesketch-serve build-web $(if $(WEB_PORT),--port $(WEB_PORT))

clean:
	rm -rf build build-asan build-release build-web build-install build-web-install

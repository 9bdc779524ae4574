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

test: build
	scripts/test.sh $(BUILD)

clean:
	rm -rf $(BUILD)

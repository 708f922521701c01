# The commands of the project: `make run` starts the dialogue, `make test`
# builds everything and runs every test, `make bench` measures the program
# against its floor.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test bench fuzz clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/matris

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Not part of `make test`: times the program against its floor and prints ratios.
bench: all
	mkdir -p $(BUILD)/bench
	$(CXX) -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror bench/matris_bench.cpp -o $(BUILD)/bench/matris_bench
	$(BUILD)/bench/matris_bench $(BUILD)/matris $(BUILD)/bench

# Each fuzz target for FUZZ_SECONDS (CI runs them for a minute each).
FUZZ_SECONDS ?= 600
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) .ci/fuzz

clean:
	rm -rf $(BUILD)

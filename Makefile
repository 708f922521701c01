# The two commands of the project: `make run` starts the dialogue, `make test`
# builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/matris

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

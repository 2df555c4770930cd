# The two commands a newcomer needs: `make play` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
# The tests build with clang and the game with g++, so every commit goes through both compilers.
TEST_BUILD := build/asan-clang

.PHONY: play test build deps bench format clean

deps:
	@scripts/bootstrap.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target bexo

play: build
	@scripts/play.sh $(BUILD)/bexo

$(TEST_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DBEXO_SANITIZE=ON \
		-DBEXO_WERROR=ON

test: deps $(TEST_BUILD)/CMakeCache.txt
	cmake --build $(TEST_BUILD) -j$(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j$(JOBS)

# The performance table: the game against the reference probe, alternated, and the headless hour.
bench: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target bexo bench_render
	@scripts/bench.sh $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)

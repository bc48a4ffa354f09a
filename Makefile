# Front door for the build: `make`, `make run`, `make test`, `make bench`, `make format`.
JOBS ?= $(shell nproc)

.PHONY: all deps build dist run test bench format clean

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

# The distribution folder build/dist/: run build/dist/installer from there.
dist: build
	@cmake --build build -j $(JOBS) --target dist
	@echo "build/dist/ is ready: run build/dist/installer"

# A fresh demo/ gets the sample company first.
run: build
	@mkdir -p demo
	@if [ ! -e demo/PRODUCT.MST ] && [ -x build/demoset ]; then cd demo && ../build/demoset; fi
	@cd demo && ../build/vantor

test: deps
	@cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON -DVANTOR_TESTS=ON >/dev/null
	@cmake --build build-test -j $(JOBS)
	@cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# Applies .clang-format to every C++ file of the repository.
format:
	@scripts/deps.sh clang-format
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-test build-bench

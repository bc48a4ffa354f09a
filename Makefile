# Front door for the build: `make`, `make run`, `make test`, `make bench`, `make format`,
# `make fuzz`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZERS = fuzz_keydecode fuzz_recman fuzz_csv_import fuzz_escp

.PHONY: all deps build dist run test bench format format-check fuzz clean

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

# The distribution folder build-dist/dist/, built as Release and stripped,
# with REQUIRES.TXT: run build-dist/dist/installer from there.
dist: deps
	@cmake -S . -B build-dist -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-dist -j $(JOBS) --target dist
	@echo "build-dist/dist/ is ready: run build-dist/dist/installer"

# A fresh demo/ gets the sample company first.
run: build
	@mkdir -p demo
	@if [ ! -e demo/VANTOR.DB ] && [ ! -e demo/PRODUCT.MST ] && [ -x build/demoset ]; then cd demo && ../build/demoset; fi
	@cd demo && ../build/vantor

test: deps format-check
	@cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON -DVANTOR_TESTS=ON >/dev/null
	@cmake --build build-test -j $(JOBS)
	@cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@# Every benchmark runs; one that missed a goal (exit status not 0) fails the whole.
	@failed=""; for b in build-bench/bench/bench_*; do echo "== $$b"; $$b || failed="$$failed $${b##*/}"; done; \
	    if [ -n "$$failed" ]; then echo "make bench: goal missed or failure in:$$failed"; exit 1; fi

# Applies .clang-format to every C++ file of the repository; format-check
# names every file that is not formatted so, and fails.
format:
	@scripts/deps.sh clang-format
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@scripts/deps.sh clang-format
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# The libFuzzer targets, each for FUZZ_SECONDS, from the seeds in fuzz/seeds and the
# corpus kept in build-fuzz/corpus. An input that crashes is left in build-fuzz/crashes and
# the target fails: it then becomes a case in the test table of the parser it hit. The font
# library's caches, kept for the life of the process, are not leaks (tests/lsan.supp).
fuzz:
	@scripts/deps.sh clang libclang-rt-dev
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZERS)
	@for f in $(FUZZERS); do \
	    name=$${f#fuzz_}; corpus=$(CURDIR)/build-fuzz/corpus/$$name; mkdir -p $$corpus $(CURDIR)/build-fuzz/crashes; \
	    echo "== $$f for $(FUZZ_SECONDS) s"; \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp build-fuzz/fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -max_len=1024 -print_final_stats=1 \
	        -artifact_prefix=$(CURDIR)/build-fuzz/crashes/$$name- $$corpus $(CURDIR)/fuzz/seeds/$$name \
	        2>build-fuzz/$$f.log || { tail -n 40 build-fuzz/$$f.log; echo "$$f: crash input in build-fuzz/crashes"; exit 1; }; \
	    grep -E '^(stat::number_of_executed_units|stat::new_units_added)' build-fuzz/$$f.log; \
	done

clean:
	rm -rf build build-test build-bench build-fuzz build-dist

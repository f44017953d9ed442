# kolvarn: the two commands a newcomer needs are `make run` and `make test`.
BUILD    ?= build
CONTEST  ?= contest
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps test-deps lint-deps build programs run test sanitize bench fuzz fuzz-ci lint install clean

all: build

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --test

lint-deps:
	@scripts/install-deps.sh --lint

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only the two programs: a first `make run` need not wait for the tests and benchmarks.
programs: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kolvarn kolvarn-export

# Prepares the contest folder (default data copied only where absent) and starts the logger there.
run: programs
	@mkdir -p $(CONTEST)
	@for f in data/*; do [ -e "$(CONTEST)/$$(basename $$f)" ] || cp "$$f" "$(CONTEST)/"; done
	@cd $(CONTEST) && exec $(abspath $(BUILD))/kolvarn

test: test-deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: test-deps
	@cmake -S . -B build-asan -DKOLVARN_SANITIZE=ON -DKOLVARN_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS) -LE e2e

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

# Each fuzz target for FUZZ_SECONDS (default 60); CI runs each for about 20 seconds.
FUZZ_SECONDS ?= 60
fuzz: test-deps
	@scripts/run-fuzz.sh $(FUZZ_SECONDS)

fuzz-ci: test-deps
	@scripts/run-fuzz.sh 20

lint: lint-deps build
	@scripts/lint.sh

install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package, in $(BUILD)/deb/ (install it with `sudo apt install ./$(BUILD)/deb/kolvarn_*.deb`).
deb: build
	@cpack --config $(BUILD)/CPackConfig.cmake -B $(abspath $(BUILD))/deb >/dev/null
	@rm -rf $(BUILD)/deb/_CPack_Packages
	@ls $(BUILD)/deb/*.deb

clean:
	rm -rf $(BUILD) build-asan build-fuzz

# The two commands of the README: `make run` plays, `make test` runs every test.
# Both install what the machine lacks (scripts/setup.sh) and build first.
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)

.PHONY: run test style test-asan test-tsan test-fuzz test-web web web-deps serve-web setup build configure clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/hushhouse $(ARGS)

# First the format and tidy checks. Tests that draw need a display: they get a virtual one.
# After the suite, the same suite under AddressSanitizer + UndefinedBehaviorSanitizer, the tests
# of the threaded parts under ThreadSanitizer, then each fuzz target for FUZZ_SECONDS.
FUZZ_SECONDS ?= 20
SANITIZERS := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test: build
	@JOBS=$(JOBS) bash scripts/check-style.sh
	@xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure $(CTEST_ARGS)
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory test-fuzz
	@$(MAKE) --no-print-directory test-web

# The format and tidy checks alone (tidy reads the release build's compile commands).
style: build
	@JOBS=$(JOBS) bash scripts/check-style.sh

test-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build build/asan -j $(JOBS)
	@$(SANITIZERS) xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir build/asan -j $(JOBS) --output-on-failure $(CTEST_ARGS)

# Only the tests of what runs on threads of its own (sound preparation, the web request, the
# store's writer), so that it stays quick.
TSAN_TESTS := ^(GameSoundsTest|WebRequest|SettingsStore)
TSAN_OPTIONS_RUN := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

test-tsan: setup
	@cmake --preset tsan >/dev/null
	@cmake --build build/tsan -j $(JOBS) --target hushhouse_tests hushhouse
	@$(TSAN_OPTIONS_RUN) ctest --test-dir build/tsan -j $(JOBS) --output-on-failure -R '$(TSAN_TESTS)' $(CTEST_ARGS)

test-fuzz: setup
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

# The browser build: the page in build/web (index.html, .js, .wasm, .data) and its Node twin.
# Its libraries are built once per machine into the user's cache (scripts/web-libs.sh).
WEB_JOBS ?= 4

web-deps: setup
	@test -d tests/web/node_modules/playwright-core || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

web: web-deps
	@libs="$$(JOBS=$(WEB_JOBS) bash scripts/web-libs.sh | tail -n 1)" && cmake --preset web -DHH_WEB_LIBS="$$libs" >/dev/null
	@cmake --build build/web -j $(WEB_JOBS)

# The desktop build is there for the page test's comparison of a day's picture.
test-web: web build
	@ctest --test-dir build/web -j $(WEB_JOBS) --output-on-failure $(CTEST_ARGS)

# `make serve-web` for this machine's browser; `make serve-web ADDR=192.168.1.20` for a phone on
# the local network (the address of this machine there).
ADDR ?= 127.0.0.1
PORT ?= 8080
serve-web: web
	@python3 scripts/web-serve.py --bind $(ADDR) --port $(PORT) build/web

clean:
	@rm -rf build

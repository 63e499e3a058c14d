# The two commands of the README: `make run` plays, `make test` runs every test.
# Both install what the machine lacks (scripts/setup.sh) and build first.
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)

.PHONY: run test setup build configure clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/hushhouse $(ARGS)

# Tests that draw need a display: they get a virtual one.
test: build
	@xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure $(CTEST_ARGS)

clean:
	@rm -rf build

# The two commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: run test bench deps build fuzz package clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD)

# Prints the sample's contents tree, then opens the sample in the reader window.
run: build
	$(BUILD)/src/cli/qbxtool tree $(BUILD)/examples/sample.qbx
	$(BUILD)/src/reader/QbxRead $(BUILD)/examples/sample.qbx

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

bench: build
	$(BUILD)/bench/bench_document
	$(BUILD)/bench/bench_rescue
	$(BUILD)/bench/bench_text
	$(BUILD)/bench/bench_window
	$(BUILD)/bench/bench_library

# The Debian package, built from debian/ as Debian builds it (tests included;
# DEB_BUILD_OPTIONS=nocheck leaves them out), checked by lintian, and moved with
# its debugging symbols, .buildinfo and .changes into $(BUILD)/package/.
# CMAKE_FLAGS reach the package's CMake too (a compiler launcher, say).
PACKAGE_JOBS ?= 2
package: deps
	@QBX_CMAKE_FLAGS="$(CMAKE_FLAGS)" dpkg-buildpackage -b -us -uc -j$(PACKAGE_JOBS)
	@changes=../quirebox_$$(dpkg-parsechangelog -S Version)_$$(dpkg-architecture -qDEB_HOST_ARCH).changes; \
	  rm -rf $(BUILD)/package && mkdir -p $(BUILD)/package && dcmd mv "$$changes" $(BUILD)/package/
	lintian --fail-on error,warning $(BUILD)/package/*.changes
	@ls $(BUILD)/package/*.deb

fuzz: deps
	fuzz/run.sh fuzz_document 60

clean:
	rm -rf $(BUILD) build-asan fuzz/out

# make run [ARGS=s] | make test | make web | make windows | make arm | make bench | make assets | make install [PREFIX=...] | make deb
JOBS := $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test web windows arm arm-tests bench assets release debug install deb

# The release tree is built with Debian's flags and all its hardening (Debian 12 leaves out
# bindnow by default), as the package wants it.
buildflags = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
hardened = -DCMAKE_CXX_FLAGS="$$($(buildflags) CPPFLAGS) $$($(buildflags) CXXFLAGS)" \
	-DCMAKE_EXE_LINKER_FLAGS="$$($(buildflags) LDFLAGS)"

# The two programs only: no test libraries needed.
release:
	@tools/install-deps build
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release $(hardened) >/dev/null
	@cmake --build build/release -j$(JOBS) --target quimbarone quimbarone-capture

debug:
	@tools/install-deps test
	@cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DQUIMBARONE_SANITIZE=ON \
		-DQUIMBARONE_TESTS=ON >/dev/null
	@cmake --build build/debug -j$(JOBS)

run: release
	./build/release/quimbarone $(ARGS)

# A test that hangs fails after ten minutes instead of holding up the run.
# The package test needs the release tree, the browser test the page, the wine tests the
# Windows build and the qemu tests the ARM ones; each is built after the one before, as each
# may install packages.
test: debug
	@$(MAKE) --no-print-directory release
	@$(MAKE) --no-print-directory web
	@$(MAKE) --no-print-directory windows
	@$(MAKE) --no-print-directory arm-tests
	cd build/debug && ctest --output-on-failure -j$(JOBS) --timeout 600

# The WebAssembly page in build/web; its objects in build/web-obj, libxmp's in the cache.
# Emscripten's own scripts need Debian's acorn, which another node on PATH does not see.
web: export NODE_PATH := $(if $(NODE_PATH),$(NODE_PATH):)/usr/share/nodejs
web:
	@tools/install-deps web
	@deps=$$(tools/web/build-deps) && emcmake cmake -S . -B build/web-obj \
		-DCMAKE_BUILD_TYPE=Release -DQUIMBARONE_WEB_DEPS="$$deps" >/dev/null
	@cmake --build build/web-obj -j$(JOBS)

# The Windows build in build/windows-obj, cross-built over the static libraries that
# tools/windows/build-deps keeps in the cache; make bench adds its live pacing measurement there.
windows:
	@tools/install-deps windows
	@deps=$$(tools/windows/build-deps) && cmake -S . -B build/windows-obj \
		-DCMAKE_TOOLCHAIN_FILE=tools/windows/toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
		-DQUIMBARONE_WINDOWS_DEPS="$$deps" -DQUIMBARONE_TESTS=ON $(windows_options) >/dev/null
	@cmake --build build/windows-obj -j$(JOBS)

# ARM Linux, cross-built with Debian's compilers over the multiarch libraries: build/arm64 and
# build/armhf hold both programs, built and hardened as the release tree with the architecture's
# own flags, and each architecture's package, made as make deb makes amd64's.
arm_triple_arm64 := aarch64-linux-gnu
arm_triple_armhf := arm-linux-gnueabihf
arm_configure = cmake -S . -B build/$(2) -DCMAKE_TOOLCHAIN_FILE=tools/arm/toolchain.cmake \
	-DQUIMBARONE_ARM=$(arm_triple_$(1))
define arm_build
	@export DEB_HOST_ARCH=$(1) && $(call arm_configure,$(1),$(1)) -DCMAKE_BUILD_TYPE=Release \
		$(hardened) >/dev/null
	@cmake --build build/$(1) -j$(JOBS) --target quimbarone quimbarone-capture
	@cd build/$(1) && DEB_HOST_ARCH=$(1) cpack -G DEB >/dev/null
endef
arm:
	@tools/install-deps arm
	$(call arm_build,arm64)
	$(call arm_build,armhf)

# The test suites for make test to run under qemu, in build/arm64-test and build/armhf-test,
# optimised with -O2, so that warnings seen only then fail the build; arm64's with the
# sanitizers, armhf's without, as ASan under qemu's 32-bit guest reports faults that are not
# there. Then the pristine arm64 root that the package test installs on, made once.
define arm_tests
	@$(call arm_configure,$(1),$(1)-test) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DQUIMBARONE_SANITIZE=$(2) \
		-DQUIMBARONE_TESTS=ON -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
	@cmake --build build/$(1)-test -j$(JOBS) --target quimbarone-tests
endef
arm-tests: arm
	$(call arm_tests,arm64,ON)
	$(call arm_tests,armhf,OFF)
	@tools/arm/pristine-root >/dev/null

bench:
	@tools/install-deps bench
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUIMBARONE_BENCH=ON $(hardened) \
		>/dev/null
	@cmake --build build/release -j$(JOBS)
	./build/release/quimbarone-bench
	bench/scaler-paths build/release/quimbarone-bench build/release/quimbarone-bench-portable-scaler
	bench/whole-run build/release/quimbarone-capture
	bench/live-pacing build/release/quimbarone-pacing
	bench/live-run build/release/quimbarone build/release/quimbarone-pacing \
		build/release/quimbarone-lateness
	bench/picture-and-sound build/release/quimbarone build/release/quimbarone-capture \
		build/release/quimbarone-monitor-recorder build/release/quimbarone-window-grabber
	@$(MAKE) --no-print-directory web
	bench/web-page build/web build/release/quimbarone-capture
	@$(MAKE) --no-print-directory windows windows_options=-DQUIMBARONE_BENCH=ON
	bench/wine-run build/windows/quimbarone.exe build/windows-obj/quimbarone-pacing.exe \
		build/release/quimbarone build/release/quimbarone-pacing build/release/quimbarone-capture \
		build/release/quimbarone-lateness

assets:
	@tools/install-deps assets
	tools/assets/generate

install: release
	cmake --install build/release --prefix $(PREFIX)

deb: release
	@tools/install-deps deb
	cd build/release && cpack -G DEB

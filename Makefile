# make run [ARGS=s] | make test | make web | make windows | make bench | make assets | make install [PREFIX=...] | make deb
JOBS := $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test web windows bench assets release debug install deb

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
# The package test needs the release tree, the browser test the page and the wine tests the
# Windows build; each is built after the one before, as each may install packages.
test: debug
	@$(MAKE) --no-print-directory release
	@$(MAKE) --no-print-directory web
	@$(MAKE) --no-print-directory windows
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

bench:
	@tools/install-deps bench
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUIMBARONE_BENCH=ON $(hardened) \
		>/dev/null
	@cmake --build build/release -j$(JOBS)
	./build/release/quimbarone-bench
	bench/whole-run build/release/quimbarone-capture
	bench/live-pacing build/release/quimbarone-pacing
	bench/live-run build/release/quimbarone build/release/quimbarone-pacing
	@$(MAKE) --no-print-directory web
	bench/web-page build/web build/release/quimbarone-capture
	@$(MAKE) --no-print-directory windows windows_options=-DQUIMBARONE_BENCH=ON
	bench/wine-run build/windows/quimbarone.exe build/windows-obj/quimbarone-pacing.exe \
		build/release/quimbarone build/release/quimbarone-pacing build/release/quimbarone-capture

assets:
	@tools/install-deps assets
	tools/assets/generate

install: release
	cmake --install build/release --prefix $(PREFIX)

deb: release
	@tools/install-deps deb
	cd build/release && cpack -G DEB

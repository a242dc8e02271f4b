# The two commands of the README:
#   make run   installs what is missing, builds, and opens QUELT on an example files area
#   make test  installs what is missing, builds, and runs every test
# Plain `make` builds the two programs, quelt and pkzip, into build/bin.
# For developers and CI:
#   make sanitize  every test, end-to-end journeys included, built with
#                  AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/)
#   make fuzz      each fuzzer of fuzz/ for FUZZ_SECONDS, FUZZ_JOBS at a time
#                  (build-fuzz/, clang)
#   make tidy      clang-tidy over the program and the archiver (.clang-tidy)
#   make format-check  every C++ source laid out as .clang-format says
# CMAKE_ARGS passes options to CMake, such as -DQUELT_WERROR=ON.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
CMAKE_ARGS ?=

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS) >/dev/null

.PHONY: programs run test build deps deps-run configure bench clean sanitize fuzz tidy format-check

# Only what running needs: no tests, no benchmarks (and only their packages).
programs: deps-run
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)

deps:
	@scripts/install-deps.sh

deps-run:
	@scripts/install-deps.sh run

configure: deps
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# One line per test (ctest under -j announces each test twice otherwise).
test: build
	@scripts/run-tests.sh $(BUILD) $(JOBS)

run: programs
	@scripts/run-example.sh $(BUILD)

bench: build
	@scripts/run-benchmarks.sh $(BUILD)

sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DQUELT_SANITIZE=ON -DQUELT_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@scripts/run-sanitized-tests.sh $(SANITIZE_BUILD) $(JOBS)

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUELT_FUZZ=ON \
	  -DQUELT_TESTS=OFF -DQUELT_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# clang-tidy over the program's and the archiver's sources (.clang-tidy): any
# finding fails.
tidy: configure
	@run-clang-tidy -p $(BUILD) -quiet -j $(JOBS) '^$(CURDIR)/(src|tools)/.*\.cpp$$'

# Every tracked C++ source as .clang-format lays it out: a difference fails
# and names the file.
format-check: deps
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# The example area of a clone whose path has no short DOS form lives in /tmp
# behind the link BUILD/example: it goes too.
clean:
	@python3 scripts/make-example-area.py --remove "$(BUILD)" 2>/dev/null || true
	rm -rf "$(BUILD)" "$(SANITIZE_BUILD)" "$(FUZZ_BUILD)"

# --- Installing, removing, packaging ---------------------------------------
#   make install [PREFIX=/usr/local] [DESTDIR=]   quelt, its archiver, man pages, docs
#   make uninstall                                removes what the last install put down
#   make deb                                      a Debian package in $(BUILD)/package
PREFIX ?= /usr/local
DESTDIR ?=
RUN_TARGETS := quelt pkzip
INSTALL_TARGETS := $(RUN_TARGETS) quelt_docs

.PHONY: install uninstall deb

# The install's manifest names the files without DESTDIR; the record kept
# for uninstall names them where they really went. Installing installs no
# packages: a missing build package is named, and the install stops.
install:
	@scripts/install-deps.sh --check run
	@scripts/check-install-prefix.sh "$(PREFIX)" "$(DESTDIR)"
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target $(INSTALL_TARGETS)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@awk -v root="$(DESTDIR)" '{ print root $$0 }' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

uninstall:
	@cmake -DRECORD=$(BUILD)/installed-files.txt -P cmake/uninstall.cmake

# The package is built in a build directory of its own with the flags
# dpkg-buildflags gives with every hardening feature (stack protector,
# _FORTIFY_SOURCE, RELRO, bind-now, PIE), and lands in $(BUILD)/package.
# Only the build packages are installed for it.
DEB_BUILD = $(BUILD)/deb-build
DEB_FLAGS = export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
  CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)"

deb:
	@scripts/install-deps.sh package
	@$(DEB_FLAGS) cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=None -DQUELT_TESTS=OFF \
	  -DQUELT_BENCH=OFF -DCMAKE_STRIP="$(CURDIR)/packaging/strip-for-package.sh" \
	  -DQUELT_PACKAGE_DIRECTORY="$$(mkdir -p "$(BUILD)" && cd "$(BUILD)" && pwd)/package" $(CMAKE_ARGS) >/dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS) --target $(INSTALL_TARGETS) >/dev/null
	@cd $(DEB_BUILD) && cpack -G DEB >/dev/null
	@ls $(BUILD)/package/*.deb

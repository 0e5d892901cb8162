# Short front end to the CMake build.
#   make                      build every program, skin photo and track into dist/
#   make player-029-dalvero   build one program
#   make run [EDITION=029]    build and run one edition from dist/
#   make test                 install what is missing, build, run every test
#   make bench                run the benchmarks
#   make site                 lay out the fallback web site in dist/site/
#   make install              install into $(DESTDIR)$(PREFIX)/bin and $(DESTDIR)/usr/share/tunecrate
# Settings: FALLBACK_BASE (default https://wavorn.example.org/), CONTACT (default players@wavorn.example.org).

FALLBACK_BASE ?= https://wavorn.example.org/
CONTACT ?= players@wavorn.example.org
EDITION ?= 029
PREFIX ?= /usr/local
DESTDIR ?=
BUILD ?= build
JOBS ?= $(shell nproc)

# The settings and the install folders reach the recipes in the environment, so that the shell takes each
# value whole. cmake takes a -D value whole between single quotes, which it removes; a bare value would lose
# its trailing blanks and any quotes around it.
export FALLBACK_BASE CONTACT DESTDIR PREFIX
CONFIGURE = cmake -S . -B $(BUILD) "-DFALLBACK_BASE='$$FALLBACK_BASE'" "-DCONTACT='$$CONTACT'" >/dev/null

.PHONY: all configure deps test bench site install run clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@$(CONFIGURE)

deps:
	bash .ci/deps

test: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: deps configure
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(BUILD) --target bench

site: all
	cmake --build $(BUILD) --target site

install: all
	cmake --build $(BUILD) --target install-all

run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target run-$(EDITION)
	@prog=$$(ls dist/bin/player-$(EDITION)-* | head -n1); cd dist && exec ./bin/$$(basename $$prog) $(ARGS)

player-%: configure
	cmake --build $(BUILD) -j $(JOBS) --target player-$*

clean:
	rm -rf $(BUILD) dist

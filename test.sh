#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the Windows
# programs under wine, the native tests under the sanitizers, then the native
# tests, whose ctest summary closes the run.
set -euo pipefail
cd "$(dirname "$0")"
bash setup.sh
jobs=$(nproc)
export WINEDEBUG=-all
unset DISPLAY
export WINEPREFIX="$PWD/build/wineprefix"
# The Windows suite's wine prefix, and the one its display tests copy for
# their own (tests/windows/wine_template.sh), are made while the programs
# build: wine needs nothing of the build.
mkdir -p build
(
  if [ ! -d "$WINEPREFIX" ]; then
    /usr/lib/wine/wine64 wineboot --init > /dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w || true
  fi
  bash tests/windows/wine_template.sh "$PWD/build/wineprefix_template" > build/wineprefix_template.log 2>&1 || true
) &
prefixes=$!
bash build.sh all
wait "$prefixes"
export GH_WINE_PREFIX_TEMPLATE="$PWD/build/wineprefix_template"
# One wineserver serves the whole Windows suite: started here and kept
# (-p) instead of one starting and ending with each case. The cases on an
# X display use prefixes of their own.
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
# wine itself now and then fails a run on many cores: a program that has
# ended its checks aborts in wine's loader at exit ("Inconsistency detected
# by ld.so: dl-fini.c"), or a run ends with status 1 and no output at all.
# A case that fails is run once more; one that fails twice fails the suite.
ctest --test-dir build/windows --output-on-failure -j "$jobs" --repeat until-pass:2
/usr/lib/wine/wineserver -k || true
trap - EXIT
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"
# The native cases clear and read megabytes they never use (the 68000's
# 16 MiB): glibc's allocator asks for 2 MiB pages for its large blocks, a
# fault for each 2 MiB instead of each 4 KiB on machines that map no shared
# zero page. (The sanitizer build's programs ask for them themselves.)
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 ctest --test-dir build/native --output-on-failure -j "$jobs"

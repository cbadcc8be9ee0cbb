#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the Windows
# programs under wine, the native tests under the sanitizers and the native
# tests. The three suites run at the same time once everything is built;
# each one's ctest output is shown when it ends, and the run fails when any
# of them fails.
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
# The 68000 vector test is configured only when ../shared/testdata/m68000/v1
# held the vectors as the build was configured (tests/vectors/CMakeLists.txt),
# and CMake's warning then lands in build/*.configure.log alone: the builds
# that lack it are named at the end, beside the suites' results.
vectors_left_out=""
for build in build/native build/asan; do
  listed=$(ctest --test-dir "$build" -N -R '^m68000_vectors$' 2>&1 || true)
  grep -q ': m68000_vectors$' <<<"$listed" || vectors_left_out="$vectors_left_out $build"
done
export GH_WINE_PREFIX_TEMPLATE="$PWD/build/wineprefix_template"
# One wineserver serves the whole Windows suite: started here and kept
# (-p) instead of one starting and ending with each case. The cases on an
# X display use prefixes of their own.
/usr/lib/wine/wineserver -p
# The native and the sanitizer cases make folders named for themselves in
# the temporary folder: each suite gets a temporary folder of its own.
scratch=$(mktemp -d)
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir "$scratch/asan" "$scratch/native"
# suite <name> <command>...: runs the command in the background, its output
# to build/<name>.tests.log and its exit status to build/<name>.tests.status.
suite() {
  local name=$1; shift
  ( status=0; "$@" > "build/$name.tests.log" 2>&1 || status=$?; echo "$status" > "build/$name.tests.status" ) &
}
# shown <name> <pid>: waits for the suite, shows its output and says whether it passed.
shown() {
  wait "$2" || true
  cat "build/$1.tests.log"
  echo "== $1 suite: $( [ "$(cat "build/$1.tests.status")" = 0 ] && echo passed || echo FAILED)"
}
rm -f build/*.tests.status
# The Windows suite, then the native one, run in front; the sanitizer
# suite (the longest, with nothing timed in it) runs beside them at a lower
# priority and takes whatever cores they leave, then all of them.
#
# wine itself now and then fails a run on many cores: a program that has
# ended its checks aborts in wine's loader at exit ("Inconsistency detected
# by ld.so: dl-fini.c"), or a run ends with status 1 and no output at all.
# A case that fails is run once more; one that fails twice fails the suite.
suite windows ctest --test-dir build/windows --output-on-failure -j "$jobs" --repeat until-pass:2
windows=$!
suite asan env TMPDIR="$scratch/asan" ASAN_OPTIONS=abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  nice -n 10 ctest --test-dir build/asan --output-on-failure -j "$jobs"
asan=$!
shown windows "$windows"
/usr/lib/wine/wineserver -k || true
# The native cases clear and read megabytes they never use (the 68000's
# 16 MiB): glibc's allocator asks for 2 MiB pages for its large blocks, a
# fault for each 2 MiB instead of each 4 KiB on machines that map no shared
# zero page. (The sanitizer build's programs ask for them themselves.)
suite native env TMPDIR="$scratch/native" GLIBC_TUNABLES=glibc.malloc.hugetlb=1 \
  ctest --test-dir build/native --output-on-failure -j "$jobs"
native=$!
shown native "$native"
shown asan "$asan"
if [ -n "$vectors_left_out" ]; then
  echo "== the 68000 vector test (m68000_vectors) is left out of$vectors_left_out: configured without"
  echo "   the vectors in ../shared/testdata/m68000/v1 (the README says where they come from)"
fi
for name in windows asan native; do
  [ "$(cat "build/$name.tests.status")" = 0 ] || { echo "== the $name suite failed" >&2; exit 1; }
done

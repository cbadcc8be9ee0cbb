#!/usr/bin/env bash
# Builds the native programs and tests (build/native), the same tests with
# address and undefined-behaviour sanitizers, compiled by clang (build/asan),
# and the Windows programs with mingw-w64 (build/windows):
#   bash build.sh [all|native|asan|windows|programs]
# `programs` builds only the two native programs and the demo disc.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
configure() {  # dir, extra cmake arguments...
  local dir=$1; shift
  [ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"; exit 1; }
}
mkdir -p build
targets=${1:-all}
native=(-DCMAKE_BUILD_TYPE=Release)
# clang: it builds the instrumented test programs in about a quarter of
# GCC's time, and links its runtime into each program.
asan=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGH_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
windows=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
if [ "$targets" = all ]; then
  # The three configure steps run on one core each: all at once, before
  # the first build, instead of each between two builds.
  configure build/native "${native[@]}" & native_pid=$!
  configure build/asan "${asan[@]}" & asan_pid=$!
  configure build/windows "${windows[@]}" & windows_pid=$!
  status=0
  for pid in "$native_pid" "$asan_pid" "$windows_pid"; do wait "$pid" || status=1; done
  [ "$status" = 0 ] || exit 1
fi
if [ "$targets" = all ] || [ "$targets" = native ]; then
  configure build/native "${native[@]}"
  cmake --build build/native -j "$jobs"
fi
# Only what run.sh runs: both native programs and the demo disc, in the
# native build's folder (a later `build.sh native` adds the rest).
if [ "$targets" = programs ]; then
  configure build/native "${native[@]}"
  cmake --build build/native -j "$jobs" --target grundholt_hd grundholt gh_demo_disc
fi
if [ "$targets" = all ] || [ "$targets" = asan ]; then
  configure build/asan "${asan[@]}"
  cmake --build build/asan -j "$jobs"
fi
if [ "$targets" = all ] || [ "$targets" = windows ]; then
  configure build/windows "${windows[@]}"
  cmake --build build/windows -j "$jobs"
fi

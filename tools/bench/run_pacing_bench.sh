#!/usr/bin/env bash
# Runs the pacing bench (pacing_bench.exe, built by `bash build.sh windows`)
# under wine on an X display of its own and prints its figures:
#   tools/bench/run_pacing_bench.sh [EXE [OPTION]...]
# EXE (from the repository's root) defaults to
# build/windows/tools/bench/pacing_bench.exe; the options go to the bench
# (--fields N, --size WxH, --fullscreen). Nothing is built here.
#
# The bench gets a 1280x1024 screen and its own wine prefix,
# build/wineprefix_bench (PACING_BENCH_PREFIX overrides it). The exit status
# is the bench's: 0 when the pacing held its target, 1 when it missed it.
set -u
cd "$(dirname "$0")/../.." || exit 2
bench_exe=${1:-build/windows/tools/bench/pacing_bench.exe}
[ $# -gt 0 ] && shift
bench_prefix=${PACING_BENCH_PREFIX:-build/wineprefix_bench}
bench_screen=1280x1024
bench_fail=1
. tools/bench/windows_bench_run.sh

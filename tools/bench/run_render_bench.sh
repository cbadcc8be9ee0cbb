#!/usr/bin/env bash
# Runs the Direct3D presenter's bench (render_bench.exe, built by `bash
# build.sh windows`) under wine on an X display of its own and prints the
# time per presented field of each filter:
#   tools/bench/run_render_bench.sh [EXE [OPTION]...]
# EXE (from the repository's root) defaults to
# build/windows/tools/bench/render_bench.exe; the options go to the bench
# (--fields N, --warmup N, --size WxH). Nothing is built here.
#
# The bench gets a 2400x1400 screen (room for a 1920x1080 client and its
# frame) and its own wine prefix, build/wineprefix_render_bench
# (RENDER_BENCH_PREFIX overrides it). The exit status is the bench's: 0, or
# 2 when it had no window or renderer.
set -u
cd "$(dirname "$0")/../.." || exit 2
bench_exe=${1:-build/windows/tools/bench/render_bench.exe}
[ $# -gt 0 ] && shift
bench_prefix=${RENDER_BENCH_PREFIX:-build/wineprefix_render_bench}
bench_screen=2400x1400
bench_fail=0
. tools/bench/windows_bench_run.sh

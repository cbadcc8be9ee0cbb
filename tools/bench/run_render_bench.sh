#!/usr/bin/env bash
# Runs the Direct3D presenter's bench (render_bench.exe, built by `bash
# build.sh windows`) under wine on an X display of its own and prints the
# time per presented field of each filter:
#   tools/bench/run_render_bench.sh [EXE [OPTION]...]
# EXE defaults to build/windows/tools/bench/render_bench.exe; the options go
# to the bench (--fields N, --warmup N, --size WxH). Nothing is built here.
#
# The bench gets its own Xvfb (a 2400x1400 screen, room for a 1920x1080
# client and its frame, on a free display number, stopped at the end) and
# its own wine prefix, build/wineprefix_render_bench (RENDER_BENCH_PREFIX
# overrides it), made when missing with HKCU\Software\Wine\X11 Driver
# Managed=N. DISPLAY from the caller is never used. The exit status is the
# bench's: 0, or 2 when it had no window or renderer.
set -u
cd "$(dirname "$0")/../.." || exit 2
. tests/windows/xvfb_wine.sh

exe=${1:-build/windows/tools/bench/render_bench.exe}
[ $# -gt 0 ] && shift
if [ ! -f "$exe" ]; then
  echo "no $exe: build it with 'bash build.sh windows'" >&2
  exit 2
fi
exe=$(realpath "$exe")
mkdir -p build
prefix=$(realpath -m "${RENDER_BENCH_PREFIX:-build/wineprefix_render_bench}")
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

work=$(mktemp -d /tmp/render_bench.XXXXXX)
xvfb_pid="" wine_started=""
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  set +e
  if [ -n "$wine_started" ]; then
    timeout 60 "$wineserver" -w || "$wineserver" -k
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$prefix WINEDEBUG=-all

# One user of the prefix at a time: a wineserver serves one display.
exec 9>"$prefix.lock"
flock -w 600 9 || { echo "the prefix $prefix stayed locked" >&2; exit 2; }

xvfb_start 2400x1400 20 2

wine_started=1
wine_prefix_ensure .render_bench_ready 2

# The bench's saves folder goes beside its copy. Output through files:
# wine's helper processes would hold a pipe open.
cp "$exe" "$work/"
(cd "$work" && "$wine" "./$(basename "$exe")" "$@" >out.txt 2>err.txt)
status=$?
tr -d '\r' <"$work/out.txt"
if [ $status -ne 0 ]; then
  tr -d '\r' <"$work/err.txt" >&2
fi
exit $status

#!/usr/bin/env bash
# The Direct3D presenter on a real X display, under wine:
#   render_xvfb_test.sh GROUP PROBE PROGRAM DISC PREFIX WORKDIR
# GROUP probe runs render_probe.exe (PROBE), which presents synthetic
# frames in its own window and checks the screenshots it reads back; GROUP
# program runs the HD program (PROGRAM) on the test disc DISC with
# --gpushot and checks the screenshot and its log line, then with --gdi,
# where no screenshot is written.
#
# The test starts its own Xvfb (a free display number, a screen of
# 2400x1800, large enough for the clients of the probe's cases) and uses its
# own wine prefix PREFIX, made when missing (unmanaged windows: no window
# manager runs). A wineserver serves one display only, so the test holds a
# lock on PREFIX.lock and ends with `wineserver -w` before it stops Xvfb.
# DISPLAY from the caller is never used.
set -u
. "$(dirname "$0")/xvfb_wine.sh"

if [ $# -ne 6 ]; then
  echo "usage: $0 probe|program PROBE PROGRAM DISC PREFIX WORKDIR" >&2
  exit 2
fi
group=$1 probe_exe=$2 program=$3 disc=$4 prefix=$5 work=$6
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
readonly SCREEN=2400x1800
readonly WAIT_SECONDS=20
readonly RUN_SECONDS=120   # for one program or probe run
readonly LOCK_SECONDS=900

for file in "$probe_exe" "$program" "$disc"; do
  [ -f "$file" ] || { echo "FAIL: no $file" >&2; exit 1; }
done
case $prefix in
  /*/*) ;;
  *) echo "the prefix must be an absolute path below a folder: $prefix" >&2; exit 2 ;;
esac

xvfb_pid="" wine_started=""
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  set +e
  xvfb_wine_stop
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

rm -rf "$work"
mkdir -p "$work"
xvfb_wine_enter "$LOCK_SECONDS" 1
xvfb_start "$SCREEN" "$WAIT_SECONDS" 1
wine_started=1
wine_prefix_ensure .render_tests_ready 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

probe_group() {
  cp "$probe_exe" "$work/"
  # Output through a file: wine's helper processes would hold a pipe open.
  (cd "$work" && timeout "$RUN_SECONDS" "$wine" "./$(basename "$probe_exe")" >out.txt 2>err.txt)
  local status=$?
  tr -d '\r' <"$work/out.txt"
  if [ $status -ne 0 ]; then
    fail "render_probe ended with status $status"
    tail -n 20 "$work/err.txt"
  fi
}

# program_run NAME ARG...: the HD program in a fresh folder on the disc,
# ending itself at field 10.
program_run() {
  local name=$1
  shift
  run=$work/$name
  mkdir -p "$run"
  cp "$program" "$run/"
  cp "$disc" "$run/disc.bin"
  echo "--- $name: $(basename "$program") $* --frames 10 disc.bin"
  (cd "$run" && timeout "$RUN_SECONDS" "$wine" "./$(basename "$program")" "$@" --frames 10 disc.bin \
    >stdout.txt 2>stderr.txt)
  local status=$?
  [ $status -eq 0 ] || fail "$name: exit status $status, expected 0"
  tr -d '\r' <"$run/saves/recomp.log" >"$run/log.txt" 2>/dev/null
}

program_group() {
  local size=768x480 bytes=$((54 + 768 * 480 * 4))
  program_run gpushot --size "$size" --aspect 2 --gpushot 5:shot.bmp
  grep -q '^renderer: Direct3D 11, 768x480$' "$run/log.txt" || fail "gpushot: no \"renderer: Direct3D 11, 768x480\" line"
  grep -q '^screenshot 768x480 written to shot.bmp$' "$run/log.txt" ||
    fail "gpushot: no \"screenshot 768x480 written to shot.bmp\" line"
  if [ "$(stat -c %s "$run/shot.bmp" 2>/dev/null)" != "$bytes" ]; then
    fail "gpushot: shot.bmp is not a file of $bytes bytes"
  else
    # BM, the 54-byte header, 768 wide, 480 high stored as -480, 32 bits.
    local header
    header=$(od -A n -t x1 -N 30 "$run/shot.bmp" | tr -d ' \n')
    [ "$header" = "424d368016000000000036000000280000000003000020feffff01002000" ] ||
      fail "gpushot: header $header"
    # The picture of a test disc: not all black.
    if ! od -A n -t x1 -j 54 "$run/shot.bmp" | grep -qv '^ *\(00 00 00 ff *\)*$'; then
      fail "gpushot: the screenshot is black"
    fi
  fi
  program_run gdi --size "$size" --aspect 2 --gpushot 5:shot.bmp --gdi
  [ -e "$run/shot.bmp" ] && fail "gdi: a screenshot was written"
  grep -q '^screenshot' "$run/log.txt" && fail "gdi: a screenshot line was logged"
  grep -q '^renderer:' "$run/log.txt" && fail "gdi: the renderer started"
}

case $group in
  probe) probe_group ;;
  program) program_group ;;
  *) echo "unknown group $group" >&2; exit 2 ;;
esac
echo "--- render $group: $failures failures"
if [ $failures -gt 0 ]; then
  echo "the work folder is kept in $work"
  exit 1
fi
rm -rf "$work"
exit 0

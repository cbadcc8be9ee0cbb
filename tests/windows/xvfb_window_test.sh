#!/usr/bin/env bash
# The Windows programs' window on a real X display, under wine:
#   xvfb_window_test.sh GROUP FLAVOUR PROGRAM PROBE DISC PREFIX WORKDIR [SCREEN]
# GROUP is window (the Direct3D title, or the GDI one with --gdi, client
# size, full screen at start, the close box), picture (the GDI drawing read
# back at several client sizes, with --gdi) or keys (the display hotkeys,
# the settings file they rewrite, Esc, with --gdi); FLAVOUR is hd
# (grundholt_hd) or standard (grundholt), whose defaults and filter count
# differ. PROGRAM is the .exe, PROBE window_probe.exe, DISC a static test
# picture (bands.bin, whose bands start at the lines in BAND_LINES).
#
# The test starts its own Xvfb (a free display number, a screen of SCREEN,
# default 1280x1024) and uses its own wine prefix PREFIX, made when missing,
# with HKCU\Software\Wine\X11 Driver Managed=N (no window manager runs;
# without it every DestroyWindow waits 2 s). A wineserver serves one
# display only, so the tests of a prefix run one at a time: the whole test
# holds a lock on PREFIX.lock, and ends with `wineserver -w` before it
# stops Xvfb.
# DISPLAY from the caller is never used.
#
# Each program run has a fresh folder under WORKDIR with the program, the
# disc and (when the case sets one) a settings file; it runs with
# --frames 7200 (two minutes of fields) so that it ends even if nothing else
# ends it. Every wait polls with a deadline.
set -u
. "$(dirname "$0")/xvfb_wine.sh"

if [ $# -lt 7 ] || [ $# -gt 8 ]; then
  echo "usage: $0 window|picture|keys hd|standard PROGRAM PROBE DISC PREFIX WORKDIR [WxH]" >&2
  exit 2
fi
group=$1 flavour=$2 program=$3 probe_exe=$4 disc=$5 prefix=$6 work=$7 screen=${8:-1280x1024}

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
readonly SCREEN_W=${screen%x*} SCREEN_H=${screen#*x}
readonly BAND_LINES="10 30 60 90 120 150 180 210"
readonly FRAME_BYTES=$((54 + 768 * 240 * 4))
readonly SAFETY_FRAMES=7200
readonly WAIT_SECONDS=20      # for a file, the program's exit, the probe's waits
readonly LOCK_SECONDS=900     # for the prefix while another test holds it

case $flavour in
  hd) settings_name=settings_hd.ini default_filter=5 filter_count=6 smooth=1
    gpu_title="Grundholt  [4:3 + blurred sides, Cartoon HD+]  F2 save  F3 slot  F4 load  F5 invincible  F6 smooth  F7 run-ahead  F9 aspect  F10 filter  F11 fullscreen" ;;
  standard) settings_name=settings.ini default_filter=0 filter_count=4 smooth=0
    gpu_title="Grundholt  [4:3 + blurred sides, sharp]  F2 save  F3 slot  F4 load  F5 invincible  F7 run-ahead  F9 aspect  F10 filter  F11 fullscreen" ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
program_name=$(basename "$program")
for file in "$program" "$probe_exe" "$disc"; do
  [ -f "$file" ] || { echo "FAIL: no $file" >&2; exit 1; }
done
case $prefix in
  /*/*) ;;
  *) echo "the prefix must be an absolute path below a folder: $prefix" >&2; exit 2 ;;
esac

# After the first failure of a run its remaining checks are passed over:
# they would only wait out their deadlines.
failures=0 run_failed=""
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  run_failed=1
}

# ---- Xvfb, the prefix, and the end of it all ----
xvfb_pid="" program_pid="" wine_started=""
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  set +e
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
  fi
  xvfb_wine_stop
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

rm -rf "$work"
mkdir -p "$work"

xvfb_wine_enter "$LOCK_SECONDS" 1

xvfb_start "${SCREEN_W}x${SCREEN_H}" "$WAIT_SECONDS" 1

wine_started=1
wine_prefix_ensure .window_tests_ready 1

# ---- one program run ----
run=$work     # the run's folder
run_count=0
saves=""
window_seen=""

# start_run [--settings "ASPECT FILTER FULLSCREEN"] ARG...: a fresh
# folder (with that settings file), the program started in it on the disc
# with ARG... and the safety limit.
start_run() {
  local settings=""
  if [ "$1" = --settings ]; then
    settings=$2
    shift 2
  fi
  run_count=$((run_count + 1))
  run=$work/run_$run_count
  saves=$run/saves
  mkdir -p "$saves"
  cp "$program" "$run/"
  cp "$disc" "$run/disc.bin"
  # shellcheck disable=SC2086
  [ -n "$settings" ] && settings_text $settings >"$saves/$settings_name"
  echo "--- run $run_count: $program_name $* --frames $SAFETY_FRAMES disc.bin"
  (cd "$run" && exec "$wine" "./$program_name" "$@" --frames "$SAFETY_FRAMES" disc.bin >stdout.txt 2>stderr.txt) &
  program_pid=$!
  # The window, while the program runs: a program that ends at start
  # fails the run at once.
  local deadline=$((SECONDS + WAIT_SECONDS))
  while :; do
    if (cd "$run" && "$wine" "$probe_exe" --timeout 1 find >probe.raw 2>&1); then
      window_seen=1
      return
    fi
    if ! kill -0 "$program_pid" 2>/dev/null; then
      fail "run $run_count: the program ended before its window appeared"
      return
    fi
    if [ $SECONDS -gt $deadline ]; then
      fail "run $run_count: no window within $WAIT_SECONDS s"
      return
    fi
  done
}

# probe ARG...: window_probe in the run's folder while the program runs;
# its output goes through a file (wine's helper processes inherit handles
# and would hold a pipe), and is left in probe.txt with LF line ends.
probe() {
  [ -n "$run_failed" ] && return 1
  if [ -n "$program_pid" ] && ! kill -0 "$program_pid" 2>/dev/null; then
    fail "run $run_count: the program ended early"
    return 1
  fi
  (cd "$run" && "$wine" "$probe_exe" --timeout "$WAIT_SECONDS" "$@" >probe.raw 2>&1)
  local status=$?
  tr -d '\r' <"$run/probe.raw" >"$run/probe.txt"
  cat "$run/probe.txt"
  return $status
}
probe_check() {  # what, probe ARG...
  local what=$1
  shift
  [ -n "$run_failed" ] && return 1
  probe "$@" || fail "run $run_count: $what"
}

# end_run HOW: ends the run with the close box or Esc; it must end with
# status 0 and log the quit. A run whose window never appeared is stopped.
end_run() {
  local how=$1
  if [ -n "$window_seen" ]; then
    local kept=$run_failed
    run_failed=""
    case $how in
      close) probe close ;;
      esc) probe key 0x1B ;;
    esac
    [ -n "$kept" ] && run_failed=$kept
    local deadline=$((SECONDS + WAIT_SECONDS))
    while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -le $deadline ]; do sleep 0.05; done
  fi
  if kill -0 "$program_pid" 2>/dev/null; then
    [ -n "$window_seen" ] && fail "run $run_count: still running $WAIT_SECONDS s after $how; stopped"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null
  else
    wait "$program_pid"
    local status=$?
    if [ -n "$window_seen" ]; then
      [ "$status" = 0 ] || fail "run $run_count: exit status $status after $how, expected 0"
      grep -q '^quit requested' "$saves/recomp.log" 2>/dev/null ||
        fail "run $run_count: recomp.log has no \"quit requested\" after $how"
    else
      echo "run $run_count: exit status $status"
    fi
  fi
  program_pid="" window_seen=""
  if [ -n "$run_failed" ]; then
    echo "--- standard error of run $run_count:"
    tail -n 20 "$run/stderr.txt"
  fi
  run_failed=""
}

# settings_text ASPECT FILTER FULLSCREEN: the file's five lines as this
# build writes them.
settings_text() {
  printf 'aspect=%d\nfilter=%d\nfullscreen=%d\nrunahead=1\nsmooth=%d\n' "$1" "$2" "$3" "$smooth"
}

# expect_settings ASPECT FILTER FULLSCREEN: waits until the settings file
# holds exactly those lines (a line may end in CR LF, as a text file
# written on Windows does).
expect_settings() {
  local want have=""
  [ -n "$run_failed" ] && return 1
  want=$(settings_text "$@"; echo .)
  local deadline=$((SECONDS + WAIT_SECONDS))
  while [ $SECONDS -le $deadline ]; do
    have=$(tr -d '\r' 2>/dev/null <"$saves/$settings_name"; echo .)
    [ "$have" = "$want" ] && return 0
    sleep 0.05
  done
  fail "run $run_count: $settings_name is not aspect=$1 filter=$2 fullscreen=$3; it holds:"
  printf '%s\n' "${have%.}"
}

# wait_frame FIELD: waits until the dump of that field is complete; prints its path.
wait_frame() {
  [ -n "$run_failed" ] && return 1
  local path
  path=$(printf '%s/frame_%06d.bmp' "$saves" "$1")
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [ "$(stat -c %s "$path" 2>/dev/null)" = "$FRAME_BYTES" ]; do
    if [ $SECONDS -gt $deadline ]; then
      fail "run $run_count: no complete dump of field $1"
      return 1
    fi
    sleep 0.05
  done
  echo "$path"
}

# ---- the cases ----
readonly TITLE="Grundholt  (GDI)"
# The Direct3D renderer draws the window unless --gdi is given: its title
# names the aspect mode and the filter (here the defaults).
readonly GPU_TITLE=$gpu_title

window_group() {
  probe screen
  if [ "$(cat "$run/probe.txt")" != "$SCREEN_W $SCREEN_H" ]; then
    echo "FAIL: wine's screen is not ${SCREEN_W}x${SCREEN_H}"
    exit 1
  fi
  # Without --size the client is 16:9 and three quarters of the screen high
  # (1365x768 on 1280x1024). Windows makes no new window larger than its
  # maximum tracking size: on a screen too narrow for that client it is as
  # wide as that allows.
  local sized_w=$(((SCREEN_H * 3 / 4) * 16 / 9)) sized_h=$((SCREEN_H * 3 / 4)) max_w max_h
  probe max-client
  read -r max_w max_h <"$run/probe.txt"
  [ "$sized_w" -gt "$max_w" ] && sized_w=$max_w
  [ "$sized_h" -gt "$max_h" ] && sized_h=$max_h
  # name | settings file (aspect filter fullscreen) | options | client | full screen | title
  local -a cases=(
    "sized|-|--size 1000x600|1000 600|no|gpu"
    "screen sized|-|--windowed|$sized_w $sized_h|no|gpu"
    "width only|-|--size 1024x0|1024 720|no|gpu"
    "full screen option|-|--fullscreen --size 1000x600|$SCREEN_W $SCREEN_H|yes|gpu"
    "full screen from the file|0 $default_filter 1|--windowed --size 1000x600|$SCREEN_W $SCREEN_H|yes|gpu"
    "GDI|-|--gdi --size 1000x600|1000 600|no|gdi"
  )
  local c name settings options client full title
  for c in "${cases[@]}"; do
    IFS='|' read -r name settings options client full title <<<"$c"
    # shellcheck disable=SC2086
    if [ "$settings" = - ]; then start_run $options; else start_run --settings "$settings" $options; fi
    if [ "$title" = gpu ]; then title=$GPU_TITLE; else title=$TITLE; fi
    probe_check "$name: title" title "$title"
    # shellcheck disable=SC2086
    probe_check "$name: client $client" client $client
    if [ "$full" = yes ]; then
      probe_check "$name: the window covers the screen" wait-rect screen
      # Leaving full screen gives the window of the --size client.
      probe_check "F11" key 0x7A
      probe_check "$name: client 1000 600 after F11" client 1000 600
      expect_settings 0 "$default_filter" 0
    fi
    end_run close
  done
}

picture_group() {
  local size frame
  for size in 1000x600 800x800 700x500; do
    start_run --gdi --size "$size" --dump 30
    probe_check "$size: title" title "$TITLE"
    probe_check "$size: client" client "${size%x*}" "${size#*x}"
    # The scene stands still after its first fields: any dump from field
    # 10 on is what the window shows from then on.
    if frame=$(wait_frame 30); then
      # shellcheck disable=SC2086
      probe_check "$size: the picture" picture "$frame" $BAND_LINES
    fi
    end_run close
  done
}

keys_group() {
  start_run --gdi --size 1000x600 --dump 30
  probe_check "title" title "$TITLE"
  probe_check "client 1000 600" client 1000 600
  probe rect
  local windowed_rect
  windowed_rect=$(cat "$run/probe.txt")
  local aspect=0 filter=$default_filter i

  # F9 steps the aspect mode through 0..3; F10, a system key, the filter.
  for i in 1 2 3 4; do
    probe_check "F9" key 0x78
    aspect=$(((aspect + 1) % 4))
    expect_settings $aspect "$default_filter" 0
  done
  for ((i = 0; i < filter_count; i++)); do
    probe_check "F10" key 0x79 sys
    filter=$(((filter + 1) % filter_count))
    expect_settings 0 $filter 0
  done

  # F11 and Alt+Enter (keyboard input: the program asks for Alt's state)
  # enter full screen, where the picture is drawn over the whole monitor,
  # and leave it for the window as it was.
  local toggle frame
  for toggle in "key 0x7A" alt-enter; do
    # shellcheck disable=SC2086
    probe_check "$toggle" $toggle
    expect_settings 0 "$default_filter" 1
    probe_check "$toggle: the window covers the screen" wait-rect screen
    probe_check "$toggle: full screen client" client "$SCREEN_W" "$SCREEN_H"
    if [ "$toggle" = "key 0x7A" ] && frame=$(wait_frame 30); then
      # shellcheck disable=SC2086
      probe_check "full screen picture" picture "$frame" $BAND_LINES
    fi
    # shellcheck disable=SC2086
    probe_check "$toggle again" $toggle
    expect_settings 0 "$default_filter" 0
    # shellcheck disable=SC2086
    probe_check "$toggle again: the window rectangle is back" wait-rect $windowed_rect
    probe_check "$toggle again: client 1000 600" client 1000 600
  done
  end_run esc
}

started=$SECONDS
case $group in
  window) window_group ;;
  picture) picture_group ;;
  keys) keys_group ;;
  *) echo "unknown group $group" >&2; exit 2 ;;
esac
echo "--- $group ($flavour): $run_count runs, $failures failures, $((SECONDS - started)) s"
if [ $failures -gt 0 ]; then
  echo "the run folders are kept in $work"
  exit 1
fi
rm -rf "$work"
exit 0

#!/usr/bin/env bash
# The wave-out device of a Windows program under wine, with and without a
# device:
#   wave_out_test.sh PROGRAM CHECKER DISC PREFIX WORKDIR
# PROGRAM (grundholt_hd.exe or grundholt.exe) plays the sound-map test disc
# DISC twice, windowless (no DISPLAY: the window cannot be made, the run
# goes on) but not headless, since headless opens no device; at real-time
# pace; without run-ahead, so that every frame goes out once; with --wav
# sound.wav, --trace (the sound output's line for each field: its frames,
# the step its rate steering resampled them at, the frames it dropped) and
# a field limit.
#  - With a device: HOME is a folder of the test whose .asoundrc makes
#    ALSA's default device a file sink (the "null" device, with every frame
#    written to sink.raw). It takes sound faster than real time, so the
#    program finds it run dry again and again, primes it afresh and may
#    steer the rate. CHECKER (wave_out_check.exe) replays the capture
#    through the logged steps and drops, every captured frame once and in
#    order, and requires every buffer of what the device was so handed in
#    the sink, in order and byte for byte. At the rate of 1 that is the
#    capture's own frames.
#  - Without one: the .asoundrc's default device is a card that does not
#    exist. The program logs "waveOutOpen failed; audio disabled", runs to
#    the field limit, ends with status 0, and its capture is the same file.
# The runs use their own wine prefix PREFIX, made when missing (the
# sink's HOME differs from the other tests', and so does the device wine
# finds). The test holds a lock on PREFIX.lock throughout and ends with
# `wineserver -w`. Output goes through files, not pipes: helper processes
# that wine starts inherit the handles and would hold a pipe open.
set -u

if [ $# -ne 5 ]; then
  echo "usage: $0 PROGRAM CHECKER DISC PREFIX WORKDIR" >&2
  exit 2
fi
program=$1 checker=$2 disc=$3 prefix=$4 work=$5
. "$(dirname "$0")/xvfb_wine.sh"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
readonly FIELDS=60          # one second; the disc's sound is in its first tenth
readonly RUN_SECONDS=120    # for one run of the program or the checker
readonly LOCK_SECONDS=600   # for the prefix while another test holds it

for file in "$program" "$checker" "$disc"; do
  [ -f "$file" ] || { echo "FAIL: no $file" >&2; exit 1; }
done
case $prefix in
  /*/*) ;;
  *) echo "the prefix must be an absolute path below a folder: $prefix" >&2; exit 2 ;;
esac
program_name=$(basename "$program")
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

xvfb_wine_enter "$LOCK_SECONDS" 1
wine_started=1
trap xvfb_wine_stop EXIT

# HOME folders: one with the file sink, one whose default device fails.
mkdir -p "$work/home_sink" "$work/home_none"
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' "$work/sink.raw" \
  > "$work/home_sink/.asoundrc"
printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' > "$work/home_none/.asoundrc"

# The marker is written last: a prefix without it was left half made.
if [ ! -f "$prefix/.wave_out_tests_ready" ]; then
  rm -rf "$prefix"
  echo "creating the wine prefix $prefix"
  HOME=$work/home_none WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >"$work/wineboot.log" 2>&1
  HOME=$work/home_none "$wineserver" -w
  touch "$prefix/.wave_out_tests_ready"
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run <folder name> <HOME>: the program in a fresh folder with the disc;
# its status goes to $status, its stderr (CR LF made LF) to $err.
run() {
  local dir=$work/$1
  mkdir -p "$dir"
  cp "$program" "$dir/"
  cp "$disc" "$dir/disc.bin"
  (cd "$dir" && HOME=$2 timeout "$RUN_SECONDS" "$wine" "./$program_name" --runahead 0 --wav sound.wav --trace \
    --frames "$FIELDS" disc.bin >stdout.txt 2>stderr.txt)
  status=$?
  err=$(tr -d '\r' < "$dir/stderr.txt")
}
# ran_to_limit <folder name>: status 0 and the field limit's line last.
ran_to_limit() {
  if [ "$status" != 0 ] || [ "$(printf '%s\n' "$err" | tail -n 1)" != "reached $FIELDS fields, exiting" ]; then
    fail "$1: exit status $status, expected 0 at the field limit; stderr ends:"
    printf '%s\n' "$err" | tail -n 5
    return 1
  fi
}

# ---- with the file sink ----
run sink "$work/home_sink"
if ran_to_limit "with a device"; then
  if printf '%s\n' "$err" | grep -q 'waveOutOpen failed'; then
    fail "with a device: the program found none"
  elif [ ! -f "$work/sink.raw" ]; then
    fail "with a device: nothing reached the file sink"
  else
    cp "$checker" "$work/sink/"
    (cd "$work/sink" && timeout "$RUN_SECONDS" "$wine" "./$(basename "$checker")" ../sink.raw sound.wav stderr.txt \
      >check.txt 2>&1)
    check_status=$?
    tr -d '\r' < "$work/sink/check.txt"
    [ "$check_status" = 0 ] || fail "with a device: the sink does not hold the buffers handed to it (status $check_status)"
  fi
fi

# ---- without a device ----
run none "$work/home_none"
if ran_to_limit "without a device"; then
  printf '%s\n' "$err" | grep -qx 'waveOutOpen failed; audio disabled' ||
    fail "without a device: no line 'waveOutOpen failed; audio disabled'"
  cmp "$work/none/sound.wav" "$work/sink/sound.wav" ||
    fail "without a device: the capture differs from the capture with the device"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures; the runs are in $work"
  exit 1
fi
echo "passed"
# The folders hold a 16 MiB memory dump each.
rm -rf "$work"

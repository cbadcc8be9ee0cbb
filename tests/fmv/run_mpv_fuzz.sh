#!/bin/sh
# Runs the video decoder's fuzz target for a bounded time on reference
# streams that ffmpeg makes now (none when it is missing), one of them of
# the disc's 352 x 240, as windows:
#   run_mpv_fuzz.sh FUZZER WORK_FOLDER SECONDS
# libFuzzer favours the quicker inputs (whole real-sized streams take a
# hundred times a window's time).
set -eu
fuzzer=$1 work=$2 seconds=$3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
if ffmpeg -version > /dev/null 2>&1; then
  n=0
  for stream in "testsrc=size=48x32:rate=25|-g 6 -bf 2" "testsrc=size=64x48:rate=25|-g 1" \
              "mandelbrot=size=80x64:rate=25|-g 4 -bf 1" "smptebars=size=96x32:rate=25|-g 8 -bf 2" \
              "mandelbrot=size=352x240:rate=30|-g 4 -bf 2 -b:v 1150k" \
              "testsrc=size=176x120:rate=25|-g 3 -bf 2 -intra_matrix 8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71"; do
    source=${stream%%|*} options=${stream#*|}
    n=$((n + 1))
    # Four leading bytes: the piece size, the round trips (after an eighth
    # and after a quarter of the pieces; for the larger pictures only on
    # the inputs that the target's sum picks), the whole stream at the
    # disc's picture sizes, its first pictures from its start.
    printf '\220\041\360\000' > "$work/corpus/seed_$n.m1v"
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$source" -frames:v 8 -pix_fmt yuv420p \
      -c:v mpeg1video $options -q:v 6 -f mpeg1video - >> "$work/corpus/seed_$n.m1v"
  done
  # The 352 x 240 stream only as 2 KB windows, from a quarter and from
  # three quarters of it: whole, it takes a hundred windows' time, and its
  # mutations stay that slow.
  for at in 100 300; do
    { printf "\\220\\041\\040\\$at"; tail -c +5 "$work/corpus/seed_5.m1v"; } > "$work/corpus/window_$at.m1v"
  done
  rm "$work/corpus/seed_5.m1v"
fi
exec "$fuzzer" -max_total_time="$seconds" -entropic_scale_per_exec_time=1 -timeout=10 -rss_limit_mb=1024 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"

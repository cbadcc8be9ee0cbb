#!/bin/sh
# Runs the intake's fuzz target for a bounded time on seeds made now: an
# MPEG program stream of ffmpeg's (2,324-byte packs) when ffmpeg is
# installed, cut into pieces as the target reads them, and packets of our
# own of both pack forms:
#   run_fmv_demux_fuzz.sh FUZZER WORK_FOLDER SECONDS
set -eu
fuzzer=$1 work=$2 seconds=$3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
c=$work/corpus
if command -v ffmpeg > /dev/null; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=176x120:rate=25:duration=0.5 \
    -f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.5 -c:v mpeg1video -b:v 300k \
    -c:a mp2 -b:a 128k -f mpeg -packetsize 2324 "$work/stream.mpg"
  # Pieces of a selector byte (video chain, audio chain, alternately) and
  # one pack each, a few packs to a seed.
  i=0
  while [ $((i * 2324)) -lt "$(wc -c < "$work/stream.mpg")" ]; do
    { printf '\000'; dd if="$work/stream.mpg" bs=2324 skip=$i count=1 2>/dev/null
      printf '\001'; dd if="$work/stream.mpg" bs=2324 skip=$i count=1 2>/dev/null; } > "$c/pack_$i"
    i=$((i + 1))
  done
fi
# A second-form pack header with stuffing, a video packet with stuffing, an
# STD field and both time stamps, an audio packet, an end code.
printf '\000\000\000\001\272\104\000\004\000\004\001\000\000\003\370\372\377\377\000\000\001\340\000\024\377\377\100\020\061\000\001\000\001\021\000\001\000\001\000\000\001\263\000\000\001\300\000\004\017\377\375\000\000\000\001\271' > "$c/own"
# The same with the selector 0xF4: the wildest count, capped at 16 MiB, on
# the video chain with its buffer. Such a list takes most of a second, so
# libFuzzer is told to favour the quicker inputs.
{ printf '\364'; tail -c +2 "$c/own"; } > "$c/own_wildest"
exec "$fuzzer" -max_total_time="$seconds" -entropic_scale_per_exec_time=1 -timeout=10 -rss_limit_mb=1024 -max_len=16384 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$c"

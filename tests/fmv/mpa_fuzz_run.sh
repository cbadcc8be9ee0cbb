#!/bin/sh
# Runs the Layer II fuzz target for a bounded time on seeds made now from
# streams of ffmpeg (stereo, single channel) and twolame (joint stereo, dual
# channel with CRC) when they are installed, and from frames of our own:
#   mpa_fuzz_run.sh FUZZER SEED_WRITER WORK_FOLDER SECONDS
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts" "$work/streams"
s=$work/streams
if command -v ffmpeg > /dev/null; then
  q="ffmpeg -nostdin -hide_banner -loglevel error -y"
  src="aevalsrc='0.5*sin(2*PI*(50*t+4000*t*t))+0.1*(random(0)*2-1)|0.3*(random(1)*2-1):s=RATE:d=0.4'"
  $q -f lavfi -i "$(echo "$src" | sed s/RATE/44100/)" -c:a mp2 -b:a 224k -f mp2 "$s/stereo.mp2"
  $q -f lavfi -i "$(echo "$src" | sed s/RATE/48000/)" -ac 1 -c:a mp2 -b:a 48k -f mp2 "$s/mono.mp2"
  $q -f lavfi -i "$(echo "$src" | sed s/RATE/32000/)" -c:a mp2 -b:a 64k -f mp2 "$s/stereo32.mp2"
  if command -v twolame > /dev/null; then
    $q -f lavfi -i "$(echo "$src" | sed s/RATE/44100/)" -c:a pcm_s16le "$s/in.wav"
    twolame --quiet -m j -b 128 "$s/in.wav" "$s/joint.mp2"
    twolame --quiet -m d -b 96 -p "$s/in.wav" "$s/dual.mp2"
    rm -f "$s/in.wav"
  fi
fi
# A frame of our own: a header for 32 kbit/s single channel at 48 kHz and
# 92 bytes of a pattern, twice.
printf '\377\375\030\300' > "$s/own.mp2"
head -c 92 /dev/zero | tr '\0' '\125' >> "$s/own.mp2"
cat "$s/own.mp2" "$s/own.mp2" > "$s/own2.mp2"
"$seeds" "$work/corpus" "$s"/*.mp2
exec "$fuzzer" -max_total_time="$seconds" -entropic_scale_per_exec_time=1 -timeout=10 -rss_limit_mb=1024 -max_len=32768 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"

#!/bin/sh
# Runs the image reader's fuzz target for a bounded time on seeds the
# builder writes now: run_fuzz.sh FUZZER SEED_WRITER WORK_FOLDER SECONDS
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
"$seeds" "$work/corpus"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"

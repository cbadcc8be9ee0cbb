#!/bin/sh
# Runs the save-state fuzz target for a bounded time on states that the
# seed writer captures now from the test discs:
#   run_state_fuzz.sh FUZZER WORK_FOLDER SECONDS SEED_WRITER DISC...
# States are over a megabyte (the memory below the heap's high-water mark
# alone), hence -max_len; the mutator picks its own spots, so libFuzzer's
# growth of input lengths is off; nothing else writes to the corpus, so it is
# not read again. An input may take seconds: the slowest states the loader
# accepts (a field of a second with a sector step every instruction) run
# about 4 s in the target, hence the timeout of 20 s for a hang.
# A state may name an FMV bit buffer of any capacity up to a terabyte: the
# loader asks the host for it and refuses the state when the host says no,
# as a buffer that a long play grew does. So a large allocation is no
# failure here, only a report or memory actually used: libFuzzer's limit on
# one allocation is lifted (the limit on resident memory stays), and the
# allocator answers an allocation it cannot make with null, as the host's
# does.
set -eu
fuzzer=$1 work=$2 seconds=$3 seeds=$4
shift 4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
"$seeds" "$work/corpus" "$@"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1"
exec "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=2097152 -max_len=4194304 -len_control=0 -reload=0 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus"

#!/usr/bin/env bash
# Runs the soak disc for many seeds outside the test suite and prints a
# summary: seeds run, passed, failed, and for each failed seed the first
# thing its run found wrong (the "soak failure: " line of
# tests/state/soak_check.cmake).
#
#   tools/soak/run_soak.sh SEEDS FIELDS [-j JOBS] [--from FIRST] [--skip GROUPS]
#                          [--build DIR] [--program NAME] [--work DIR] [--trace] [--chunk]
#
# SEEDS seeds from FIRST (1) on, FIELDS fields each, JOBS runs at a time
# (4). GROUPS is the mask of call groups the program leaves out (the G_
# bits of tests/state/programs/soak.s, decimal). DIR is a configured build
# holding the program (grundholt_hd), soak_disc and the two modules
# (build/native). The runs take the suite's quick saves and loads. Logs of
# failed seeds stay in WORK/failed/ (build/soak_work by default); --trace
# runs each failed seed once more with --trace, whose system-call lines
# show the calls that led to the failure; --chunk runs each seed whose
# restore failed once more under gdb and names the chunk whose handler ran
# last before the fatal report (the one whose load failed).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

usage() {
  sed -n '7,8p' "$0" >&2
  exit 2
}
[ $# -ge 2 ] || usage
seeds=$1 fields=$2
shift 2
jobs=4 first=1 skip=0 build=$root/build/native program=grundholt_hd work="" trace=0 chunk=0
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    --from) first=$2; shift 2 ;;
    --skip) skip=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --program) program=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --trace) trace=1; shift ;;
    --chunk) chunk=1; shift ;;
    *) usage ;;
  esac
done
[ -n "$work" ] || work=$build/soak_work
check=$root/tests/state/soak_check.cmake
script=$(sed -n 's/^set(SOAK_SCRIPT "\([^"]*\)".*/\1/p' "$root/tests/state/soak_tests.cmake")
exe=$build/host/$program
builder=$build/tests/state/soak_disc
modules=$build/tests/state/soak_discs
for f in "$exe" "$builder" "$modules/soak.mod" "$modules/soak_child.mod"; do
  [ -e "$f" ] || { echo "run_soak: $f is missing (build the tests first)" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/runs" "$work/results" "$work/failed"
ffmpeg=()
if command -v ffmpeg > /dev/null; then ffmpeg=(-DFFMPEG="$(command -v ffmpeg)"); fi
cmake -DSTEP=make "${ffmpeg[@]}" -DBUILDER="$builder" -DMODULE="$modules/soak.mod" \
  -DCHILD="$modules/soak_child.mod" -DMADE="$work/made" -P "$check" > "$work/make.txt" 2>&1 || {
  cat "$work/make.txt" >&2
  exit 1
}

# One seed: its check's output in results/<seed>.txt, the first line
# "pass" or "fail".
run_seed() {
  local seed=$1 out
  out=$(cmake -DSTEP=run -DPROGRAM="$exe" -DMADE="$work/made" -DSEED="$seed" -DSKIP="$skip" \
    -DFRAMES="$fields" -DSCRIPT="$script" -DWORKDIR="$work/runs/$seed" -P "$check" 2>&1) && {
    echo pass > "$work/results/$seed.txt"
    return 0
  }
  { echo fail; echo "$out"; } > "$work/results/$seed.txt"
}
export -f run_seed
export exe work skip fields script check
last=$((first + seeds - 1))
seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c 'run_seed {}'

# The chunk whose handler the failed restore of SEED entered last, from a
# run under gdb in runs/chunk_SEED.
failed_chunk() {
  local seed=$1 dir=$work/runs/chunk_$1 gdbs=$work/chunk.gdb handler
  rm -rf "$dir"
  mkdir -p "$dir/saves"
  cp "$exe" "$work/made/disc.bin" "$dir/"
  printf '%s %s' "$seed" "$skip" > "$dir/saves/nvr_soak_seed"
  {
    echo "set pagination off"
    for handler in cpu_sync_state os9_sync_state cdfm_sync_state audio_sync_state video_sync_state \
      fmv_sync_state smooth_sync_state; do
      printf 'break %s\ncommands\nsilent\nset $last = "%s"\ncontinue\nend\n' "$handler" "$handler"
    done
    printf 'break fatal_error\ncommands\nprintf "last handler %%s\\n", $last\nquit\nend\nrun\n'
  } > "$gdbs"
  (cd "$dir" && gdb -q -batch -x "$gdbs" --args "./$program" --headless --statetest --frames "$fields" \
    --script "$script" disc.bin 2> /dev/null | sed -n 's/^last handler //p' | tail -n 1)
}

passed=0 failed=0
declare -A kinds
for seed in $(seq "$first" "$last"); do
  result=$work/results/$seed.txt
  if [ "$(head -n 1 "$result")" = pass ]; then
    passed=$((passed + 1))
    continue
  fi
  failed=$((failed + 1))
  cp "$result" "$work/failed/$seed.txt"
  line=$(grep -m 1 -o 'soak failure: .*' "$result" || echo "soak failure: (no failure line)")
  if [ "$chunk" = 1 ] && grep -q 'restor.* failed' <<< "$line"; then
    line="$line, in the chunk of $(failed_chunk "$seed")"
  fi
  echo "seed $seed: $line"
  kind=$(echo "$line" | sed 's/ (seed [0-9]*, skip [0-9]*)//; s/[0-9a-f]\{6\}/######/g')
  kinds[$kind]=$(( ${kinds[$kind]:-0} + 1 ))
  if [ "$trace" = 1 ]; then
    cmake -DSTEP=run -DPROGRAM="$exe" -DMADE="$work/made" -DSEED="$seed" -DSKIP="$skip" \
      -DFRAMES="$fields" -DSCRIPT="$script" -DARGS=--trace -DWORKDIR="$work/runs/trace_$seed" \
      -P "$check" > "$work/failed/${seed}_trace.txt" 2>&1 || true
  fi
done
echo "soak: $((passed + failed)) seeds run ($first to $last, $fields fields, skip $skip), $passed passed, $failed failed"
for kind in "${!kinds[@]}"; do
  echo "  ${kinds[$kind]} x $kind"
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]

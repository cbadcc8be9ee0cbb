#!/usr/bin/env bash
# Compares the interpreter of this tree's native build with another build
# (a baseline), side by side on one processor:
#   tools/bench/run_interp_compare.sh BASELINE_BUILD_DIR [PAIRS [CPU]]
# For each of the three programs (m68k_bench on its workload, m68k_run on
# the game-shaped game_frames.bin, video_bench) it runs the baseline's and
# this build's program PAIRS times (default 7) in turn, both pinned to CPU
# (default the last one) with taskset, the order swapped every other pair
# so that a drift of the machine's load falls on both. It prints the ratio
# of each pair (this build's rate over the baseline's; above 1 is faster),
# the median of the ratios, and the load before and after. NEW_BUILD_DIR in
# the environment overrides this build (build/native). m68k_run's register
# dumps of the two builds must be equal (the same instruction count and
# registers); the script ends with status 1 when they are not.
set -u
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: run_interp_compare.sh BASELINE_BUILD_DIR [PAIRS [CPU]]" >&2
  exit 2
fi
base=$(cd "$1" && pwd)
new=$(cd "${NEW_BUILD_DIR:-$(dirname "$0")/../../build/native}" && pwd)
pairs=${2:-7}
cpu=${3:-$(($(nproc) - 1))}
game=$new/tools/bench/game_frames.bin
for f in tools/bench/m68k_bench tools/m68k_run tools/bench/video_bench; do
  for d in "$base" "$new"; do
    [ -x "$d/$f" ] || { echo "run_interp_compare.sh: no $d/$f" >&2; exit 2; }
  done
done
[ -f "$game" ] || { echo "run_interp_compare.sh: no $game" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# rate KIND base|new: one run's rate (higher is faster) on standard output.
rate() {
  local out dir
  [ "$2" = base ] && dir=$base || dir=$new
  set -- "$1" "$dir" "$2"
  case $1 in
  bench)
    out=$(taskset -c "$cpu" "$2/tools/bench/m68k_bench" --reps 3) || return 1
    echo "$out" | sed -n 's/^interpreter: best [0-9.]*, median \([0-9.]*\) .*/\1/p' ;;
  game)
    local start end
    start=$(date +%s.%N)
    taskset -c "$cpu" "$2/tools/m68k_run" --regs "$game" > "$scratch/regs.$3" 2>/dev/null || return 1
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN {printf "%.6f\n", 1 / (e - s)}' ;;
  video)
    out=$(taskset -c "$cpu" "$2/tools/bench/video_bench" --reps 1) || return 1
    echo "$out" | sed -n 's/^run 1: \([0-9.]*\) fields per second.*/\1/p' ;;
  esac
}

echo "load before: $(uptime)"
status=0
for kind in bench game video; do
  ratios=()
  for ((i = 1; i <= pairs; i++)); do
    if ((i % 2)); then
      b=$(rate $kind base) && n=$(rate $kind new)
    else
      n=$(rate $kind new) && b=$(rate $kind base)
    fi
    if [ -z "${b:-}" ] || [ -z "${n:-}" ]; then
      echo "$kind: pair $i failed" >&2
      exit 1
    fi
    r=$(awk -v n="$n" -v b="$b" 'BEGIN {printf "%.6f\n", n / b}')
    ratios+=("$r")
    printf '%s pair %d: baseline %.4g, this build %.4g, ratio %.3f\n' "$kind" "$i" "$b" "$n" "$r"
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
  printf '%s: median ratio %.3f of %d pairs\n' "$kind" "$median" "$pairs"
  if [ $kind = game ]; then
    if cmp -s "$scratch/regs.base" "$scratch/regs.new"; then
      echo "game: both builds end with the same registers and instruction count"
    else
      echo "game: the builds' register dumps differ:" >&2
      head -n 3 "$scratch/regs.base" "$scratch/regs.new" >&2
      status=1
    fi
  fi
done
echo "load after: $(uptime)"
exit $status

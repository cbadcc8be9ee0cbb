#!/usr/bin/env bash
# Which disc run.sh runs for each order of its arguments: the image the
# program takes by its own rule (the last argument that is no option),
# wherever it stands, and the demo disc only when there is none.
#   run_sh_check.sh <run.sh> <grundholt_hd> <demo .bin> <demo .cue> <work folder>
# run.sh is copied into a folder of its own laid out as the source tree,
# with setup.sh and build.sh that only write down where they ran, the
# program and the demo disc where the native build puts them. Each case runs
# in a current folder elsewhere that holds mine.cue and its data file
# mine.bin (a copy of the demo disc); gone.cue is in no folder.
set -u
run_sh=$1 program=$2 demo_bin=$3 demo_cue=$4 work=$5

rm -rf "$work"
root=$work/root here=$work/here
mkdir -p "$root/build/native/host" "$root/build/native/tools/demo" "$here"
cp "$run_sh" "$root/run.sh"
for step in setup build; do
    printf 'echo "%s $PWD $*" >> "%s/steps.txt"\n' "$step" "$work" > "$root/$step.sh"
done
cp "$program" "$root/build/native/host/grundholt_hd"
cp "$demo_bin" "$demo_cue" "$root/build/native/tools/demo/"
cp "$demo_bin" "$here/mine.bin"
printf 'FILE "mine.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n' > "$here/mine.cue"

# expected disc | arguments. "demo": the demo disc ran; "mine": mine.cue
# ran; "none": the program took an argument that is no disc for the image
# and ended with the not-found report.
cases=(
    "demo|"
    "demo|--frames 1"
    "mine|mine.cue --frames 1"
    "mine|--frames 1 mine.cue"
    "mine|--interp --frames 1 mine.cue --aspect 1"
    "mine|gone.cue --frames 1 mine.cue"
    "none|mine.cue --frames 1 gone.cue"
    "demo|--dump mine.cue --frames 1"
    "demo|--frames 1 --aspect"
    "none|--frames 1 --dump"
    "none|--fulscreen --frames 1"
)

failed=0
for entry in "${cases[@]}"; do
    expected=${entry%%|*}
    read -r -a args <<< "${entry#*|}"
    : > "$work/steps.txt"
    (cd "$here" && bash "$root/run.sh" "${args[@]}") > "$work/stdout.txt" 2> "$work/stderr.txt"
    status=$?
    disc=$(sed -n 's/^disc image: //p' "$work/stderr.txt")
    # The disc's path as the program writes it: relative to the folder the
    # program ran in, or whole.
    case $expected in
        demo) want_status=0 want_disc=build/native/tools/demo/grundholt_demo.bin ;;
        mine) want_status=0 want_disc=mine.bin ;;
        none) want_status=1 want_disc= ;;
    esac
    problem=
    [ "$status" = "$want_status" ] || problem="exit status $status, expected $want_status"
    if [ "$disc" != "$want_disc" ] && [[ -z $want_disc || $disc != */$want_disc ]]; then
        problem="${problem:+$problem; }disc image '$disc', expected '$want_disc'"
    fi
    if [ "$expected" = none ] && ! grep -q "disc image was not found" "$work/stderr.txt"; then
        problem="${problem:+$problem; }no not-found report"
    fi
    steps=$(cat "$work/steps.txt")
    [ "$steps" = "setup $root "$'\n'"build $root programs" ] ||
        problem="${problem:+$problem; }set up and built as: $steps"
    if [ -n "$problem" ]; then
        echo "run.sh ${args[*]}: $problem"
        sed 's/^/  | /' "$work/stderr.txt" | tail -n 5
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "run.sh took the expected disc in ${#cases[@]} argument orders"
exit "$failed"

#!/usr/bin/env bash
# Sets up the machine, builds the native programs and the demo disc (not
# the tests) and runs grundholt_hd headless on a disc image, or on the demo
# disc when none is given:
#   bash run.sh [IMAGE] [OPTION]...
# The options go to the program before the image. Saves, NVR files and the
# log go to build/native/host/saves.
set -euo pipefail
start=$PWD
cd "$(dirname "$0")"
image=
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  image=$1
  shift
  case $image in /*) ;; *) image=$start/$image ;; esac
fi
bash setup.sh
bash build.sh programs
[ -n "$image" ] || image=build/native/tools/demo/grundholt_demo.cue
exec build/native/host/grundholt_hd --headless "$@" "$image"

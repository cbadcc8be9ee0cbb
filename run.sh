#!/usr/bin/env bash
# Sets up the machine, builds the native programs and the demo disc (not
# the tests) and runs grundholt_hd headless on a disc image, or on the demo
# disc when none is given:
#   bash run.sh [OPTION]... [IMAGE] [OPTION]...
# The arguments go to the program as they are, in the current folder. The
# demo disc stands first among them, so that the program's own rule (the
# last argument that is no option is the image) takes an image given
# anywhere in place of it. Saves, NVR files and the log go to
# build/native/host/saves.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(cd "$root" && bash setup.sh && bash build.sh programs)
exec "$root/build/native/host/grundholt_hd" --headless "$root/build/native/tools/demo/grundholt_demo.cue" "$@"

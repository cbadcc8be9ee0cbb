#!/usr/bin/env bash
# Fails when an include of the runtime's sources runs up the rooms. The
# rooms from the bottom:
#   base < core (translated beside it) < disc, os9
#        < video, cdaudio, fmv, smooth < state < render, host
# A file may include its own room and any room below it. A room beside it
# only through that room's interface: no *_internal.h. The core includes
# only core/ and base/. Tests and tools are programs on top and are not
# checked. Usage: layering_check.sh [source root]
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# Each room's level, looked up without a subshell: the check reads every
# include line of the runtime.
declare -A level=([base]=0 [core]=1 [translated]=1 [disc]=2 [os9]=2 [video]=3 [cdaudio]=3 [fmv]=3
                  [smooth]=3 [state]=4 [render]=5 [host]=5)
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'

bad=0
rooms="base core translated disc os9 video cdaudio fmv smooth state render host"
for room in $rooms; do
    [ -d "$room" ] || continue
    own=${level[$room]}
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        [[ ${rest#*:} =~ $include_re ]] || continue
        target=${BASH_REMATCH[1]}
        [ -n "$target" ] || continue
        other=${target%%/*}
        [ "$other" = "$target" ] && continue  # a header beside the file
        [ "$other" = "$room" ] && continue
        theirs=${level[$other]:--1}
        [ "$theirs" -lt 0 ] && continue  # not a room of the runtime
        why=
        if [ "$theirs" -gt "$own" ]; then
            why="$room/ is below $other/"
        elif [ "$theirs" -eq "$own" ]; then
            case $target in
                *_internal.h) why="$other/ is beside $room/: only its interface header" ;;
            esac
            [ "$room" = core ] && why="core/ includes only core/ and base/"
        fi
        if [ -n "$why" ]; then
            echo "$file:$line: includes $target: $why"
            bad=1
        fi
    done < <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$room")
done
if [ $bad -ne 0 ]; then
    echo "layering check: includes run up the rooms"
    exit 1
fi
echo "layering check: every include runs down the rooms"

#!/bin/sh
# Runs the fuzz target of the .cue sheet and grundholt.ini readers for a
# bounded time on seeds written now: sheets as disc tools write them (one
# naming the target's image of the game, one a missing file, one without
# quotes) and ini files as both programs write them and as a player edits
# them, and both in UTF-16:
#   run_files_fuzz.sh FUZZER WORK_FOLDER SECONDS
set -eu
fuzzer=$1 work=$2 seconds=$3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
# seed NAME SHEET INI: the sheet's length in two bytes, the sheet, the ini
# file (printf escapes in both).
seed() {
  printf "$2" > "$work/sheet"
  n=$(wc -c < "$work/sheet")
  printf "\\$(printf %03o $((n % 256)))\\$(printf %03o $((n / 256)))" > "$work/corpus/$1"
  cat "$work/sheet" >> "$work/corpus/$1"
  printf "$3" >> "$work/corpus/$1"
}
header='; Grundholt settings shared by the original and HD programs\n[paths]\n'
seed game 'FILE "game.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n' "${header}disc=game.bin\n"
seed missing 'REM made by hand\r\nFILE "Grundholt (Europe).bin" BINARY\r\n  TRACK 01 MODE2/2352\r\n' \
  "${header}disc = \"C:\\\\Games\\\\Grundholt\\\\disc.bin\"\r\n"
seed unquoted 'FILE game.bin BINARY\nFILE "game.bin" BINARY\n' "[paths]\n  DISC=old.bin\nother=1\ndisc=\n"
seed empty '' ''
# UTF-16 LE behind its mark, as Notepad saves "Unicode" text.
u16() { printf '%s' "$1" | sed 's/./&\\000/g'; }
seed utf16 "\377\376$(u16 'FILE "game.bin" BINARY')\n\000" "\377\376$(u16 '[paths]')\n\000$(u16 'disc=game.bin')\n\000"
rm -f "$work/sheet"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=16384 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"

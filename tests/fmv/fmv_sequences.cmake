# The sequences that the FMV disc tests play, one row each, shared by
# fmv_disc_tests.cmake (a test per sequence and program) and
# fmv_disc_check.cmake (the discs and the checks). A row:
#   <name>|<fmv_disc options>|<stream>|<steps>|<fields>|<console lines before
#   the first picture>|<pictures at each "video ended" line>|<reference>
# with the lists comma-separated and "-" for no options or no reference.
# The streams (fmv_disc_check.cmake makes
# them): stream (two seconds, 50 pictures), stream6 (six seconds, 150) and
# stream_an (two seconds, no sound packets). The steps are those of
# programs/fmv_play.s. The reference, when given, is the name of ffmpeg's
# decoding of the stream, which the frames dumped and the sound captured in
# the run without run-ahead must hold.
set(FMV_SEQUENCES
  # The stream played once; and without its sound.
  "play|-|stream|V P|200|playing|50|ref"
  "no_sound|-|stream_an|V P|200|playing|50|-"
  # Music played, aborted after MV_Play and MA_Play, before the video's
  # SS_Play: a stop that fed neither channel.
  "after_abort|--music|stream6|m 10 V x P|540|music aborted,playing|150|ref6"
  # The video skipped one tick after its SS_Play, before a whole list of
  # its sound came: both ends come all the same.
  "skipped|-|stream|V P 1 A|200|playing,video aborted|1|-"
  # The video's own CD play aborted and started again, same block, no new
  # MV_Play or MA_Play: at once; after a tick, from the file's start; after
  # five ticks, when the video holds the file's first sectors, from the
  # start (those sectors come twice: one picture more); after two ticks,
  # when both channels have ended on no data (their two ends come before
  # the new play's first picture); and at once with the video in data
  # sectors handed over as the data lists.
  "restart_at_once|-|stream6|V P A P|540|playing,video aborted,playing|150|ref6"
  "restart_rewound|-|stream6|V P 1 A z P|540|playing,video aborted,playing|150|-"
  "restart_rewound_after_data|-|stream6|V P 5 A z P|540|playing,video aborted,playing|151|-"
  "restart_later|-|stream6|V P A 2 P|540|playing,video aborted,video ended,audio ended,playing|0,150|ref6"
  "restart_data_lists|--data|stream|d V P A P|200|playing,video aborted,playing|50|-"
  # Music whose data list is the video's table of lists (it selects only
  # its ADPCM channel), aborted after MV_Play and MA_Play: the video's
  # SS_Play at once and five ticks later.
  "music_lists|--music|stream6|M V x P|540|music aborted,playing|150|-"
  "music_lists_later|--music|stream6|M V x 5 P|540|music aborted,playing|150|-"
)

# fmv_sequence(<row> <var>): the row's fields as <var>_name, _options (a
# list), _stream, _steps, _fields, _before (a list), _pictures (a list),
# _ref and _disc (the disc's file name).
macro(fmv_sequence row var)
  string(REPLACE "|" ";" _fields_of_row "${row}")
  list(GET _fields_of_row 0 ${var}_name)
  list(GET _fields_of_row 1 ${var}_options)
  list(GET _fields_of_row 2 ${var}_stream)
  list(GET _fields_of_row 3 ${var}_steps)
  list(GET _fields_of_row 4 ${var}_fields)
  list(GET _fields_of_row 5 ${var}_before)
  list(GET _fields_of_row 6 ${var}_pictures)
  list(GET _fields_of_row 7 ${var}_ref)
  if(${var}_options STREQUAL "-")
    set(${var}_options)
  endif()
  if(${var}_ref STREQUAL "-")
    set(${var}_ref)
  endif()
  string(REPLACE " " ";" ${var}_options "${${var}_options}")
  string(REPLACE "," ";" ${var}_before "${${var}_before}")
  string(REPLACE "," ";" ${var}_pictures "${${var}_pictures}")
  if(${var}_name STREQUAL "play")
    set(${var}_disc disc.bin)
  else()
    set(${var}_disc disc_${${var}_name}.bin)
  endif()
endmacro()

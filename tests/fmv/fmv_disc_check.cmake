# The steps of the FMV disc tests (fmv_disc_tests.cmake). Used as
#   cmake -DSTEP=make -DFFMPEG=<ffmpeg> -DBUILDER=<fmv_disc> -DMODULE=<fmv_play.mod>
#         -DMODULE_AFTER_ABORT=<fmv_after_abort.mod> -DMODULE_SKIPPED=<fmv_skipped.mod>
#         [-DEMULATOR=<wine>] -DMADE=<folder> -P fmv_disc_check.cmake
# which writes MADE/stream.mpg, ffmpeg's decoding of it (ref.yuv, ref.pcm)
# and MADE/disc.bin, the same of the six-second stream (stream6.mpg,
# ref6.yuv, ref6.pcm, disc_after_abort.bin), the disc of the video skipped
# at once (disc_skipped.bin, on stream.mpg) and the disc of a stream
# without sound (stream_an.mpg, disc_no_sound.bin); and
#   cmake -DSTEP=play|after_abort|skipped|no_sound -DPROGRAM=<grundholt_hd or grundholt>
#         -DCHECKER=<fmv_disc_check> -DMADE=<folder> [-DEMULATOR=<wine>] -DWORKDIR=<folder>
#         -P fmv_disc_check.cmake
# which runs the program on the step's disc in a fresh WORKDIR/game and
# checks its console lines; play and after_abort also check its dumped
# frames and its sound, after_abort the log of the run, traced at level 2.
# play, skipped and no_sound run without and with one field of run-ahead
# (play's frames and sound from the run without); skipped and no_sound
# check the console only: both ends and the info line must come.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)

# make_stream(<seconds> <stream> <ref.yuv> <ref.pcm>): an ffmpeg stream and
# ffmpeg's decoding of it, in MADE.
function(make_stream seconds stream yuv pcm)
  disc_run_checked(encode "${MADE}" 120 "ffmpeg could not make ${stream}"
    ${FFMPEG} -hide_banner -loglevel error -y
    -f lavfi -i testsrc=size=176x120:rate=25:duration=${seconds}
    -f lavfi -i sine=frequency=440:beep_factor=3:sample_rate=44100:duration=${seconds}
    -c:v mpeg1video -b:v 400k -g 12 -bf 2 -c:a mp2 -b:a 128k -ac 2
    -f mpeg -packetsize 2324 ${stream})
  disc_run_checked(decode "${MADE}" 120 "ffmpeg could not decode ${stream}"
    ${FFMPEG} -hide_banner -loglevel error -y -threads 1 -i ${stream}
    -map 0:v -f rawvideo -pix_fmt yuv420p ${yuv}
    -map 0:a -f s16le -ac 2 -ar 44100 ${pcm})
endfunction()

if(STEP STREQUAL "make")
  disc_run_make_begin()
  make_stream(2 stream.mpg ref.yuv ref.pcm)
  make_stream(6 stream6.mpg ref6.yuv ref6.pcm)
  # The same video without sound packets; MA_Play starts all the same.
  disc_run_checked(encode "${MADE}" 120 "ffmpeg could not make stream_an.mpg"
    ${FFMPEG} -hide_banner -loglevel error -y
    -f lavfi -i testsrc=size=176x120:rate=25:duration=2
    -c:v mpeg1video -b:v 400k -g 12 -bf 2 -an -f mpeg -packetsize 2324 stream_an.mpg)
  file(COPY_FILE "${MODULE}" "${MADE}/fmv_play.mod")
  file(COPY_FILE "${MODULE_AFTER_ABORT}" "${MADE}/fmv_after_abort.mod")
  file(COPY_FILE "${MODULE_SKIPPED}" "${MADE}/fmv_skipped.mod")
  disc_run_make_build("the disc was not built" fmv_play.mod stream.mpg disc.bin)
  disc_run_make_build("the disc for the case after an abort was not built"
    --music fmv_after_abort.mod stream6.mpg disc_after_abort.bin)
  disc_run_make_build("the disc of the skipped video was not built" fmv_skipped.mod stream.mpg disc_skipped.bin)
  disc_run_make_build("the disc without sound was not built" fmv_play.mod stream_an.mpg disc_no_sound.bin)
  return()
endif()

get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
set(RUNAHEADS 0)
set(expected "fmv disc: playing")
set(checked --dump 20 --wav sound.wav)
set(trace)
if(STEP STREQUAL "after_abort")
  set(FRAMES 540)
  set(DISC "${MADE}/disc_after_abort.bin")
  set(ref_yuv ref6.yuv)
  set(ref_pcm ref6.pcm)
  set(trace --trace)
  set(expected "fmv disc: music aborted;fmv disc: playing")
elseif(STEP STREQUAL "skipped" OR STEP STREQUAL "no_sound")
  # The CD play stops before a whole list of the sound has come (skipped
  # one tick after its start), or its stream holds no sound at all: the
  # stop must end both channels all the same.
  set(FRAMES 200)
  set(DISC "${MADE}/disc_${STEP}.bin")
  set(RUNAHEADS 0 1)
  set(checked)
  if(STEP STREQUAL "skipped")
    set(expected "fmv disc: playing;fmv disc: video skipped")
  endif()
else()
  # With one field of run-ahead first, then without, whose dumped frames
  # and sound are checked.
  set(FRAMES 200)
  set(DISC "${MADE}/disc.bin")
  set(ref_yuv ref.yuv)
  set(ref_pcm ref.pcm)
  set(RUNAHEADS 1 0)
endif()
if(checked)
  disc_run_folder("${PROGRAM}" "${CHECKER}" "${MADE}/${ref_yuv}" "${MADE}/${ref_pcm}")
else()
  disc_run_folder("${PROGRAM}")
endif()
list(LENGTH expected starts)
list(APPEND expected "fmv disc: first picture;fmv disc: video ended;fmv disc: audio ended;fmv disc: info 352 240")
set(sorted_expected ${expected})
list(SORT sorted_expected)
foreach(runahead ${RUNAHEADS})
  file(REMOVE_RECURSE "${game}/saves")
  set(outputs)
  if(runahead EQUAL 0)
    set(outputs ${checked})
  endif()
  disc_run_to_limit(run ${FRAMES} 180 ${program_name} --headless --runahead ${runahead} ${trace} ${outputs}
    --frames ${FRAMES} disc.bin)

  # The console: the start (after the music's abort, before the skip), the
  # three signals (the first picture before the end of the video) and the
  # picture size, each once.
  string(REGEX MATCHALL "\\[console\\] [^\n]*" console "${run_err}")
  string(REPLACE "[console] " "" console "${console}")
  set(sorted_console ${console})
  list(SORT sorted_console)
  list(FIND console "fmv disc: first picture" first_at)
  list(FIND console "fmv disc: video ended" end_at)
  list(SUBLIST console 0 ${starts} first_lines)
  list(SUBLIST expected 0 ${starts} expected_first_lines)
  list(GET console -1 last_line)
  if(NOT sorted_console STREQUAL sorted_expected OR first_at GREATER end_at
     OR NOT first_lines STREQUAL expected_first_lines OR NOT last_line MATCHES "^fmv disc: info ")
    message("in ${game}: ${run_command}\nconsole lines:\n${console}\nexpected, in this order but for the two ends:\n${expected}")
    message(FATAL_ERROR "the console lines are not as expected at run-ahead ${runahead}")
  endif()
  if(NOT run_err MATCHES "fmv: video 176x120 25.00 fps started at field")
    message(FATAL_ERROR "the video's start line is missing:\n${run_err}")
  endif()
endforeach()
if(NOT checked)
  file(REMOVE_RECURSE "${WORKDIR}")
  return()
endif()

# After the music's abort the video's play runs whole: every picture, the
# sound started on buffered data, the CD play finished at the end of its
# file without an overrun or an error.
if(STEP STREQUAL "after_abort")
  foreach(line "SS_Abort\n" "fmv: video ended after 150 pictures\n" "fmv: audio started [(][1-9][0-9]* samples buffered[)]\n"
               "fmv: audio ended\n" "play finished [(]err 0[)]")
    if(NOT run_err MATCHES "${line}")
      message(FATAL_ERROR "the log lacks the line '${line}':\n${run_err}")
    endif()
  endforeach()
  foreach(line "play overrun" "play finished [(]err [1-9]")
    if(run_err MATCHES "${line}")
      message(FATAL_ERROR "the log has the line '${line}':\n${run_err}")
    endif()
  endforeach()
endif()

file(GLOB frames RELATIVE "${game}" "${game}/saves/frame_*.bmp")
list(SORT frames)
disc_run_checked(check "${game}" 120 "the frames or the sound differ from ffmpeg's decoding"
  "${game}/${checker_name}" ${ref_yuv} 176 120 ${ref_pcm} sound.wav ${frames})
message("${check_out}")
file(REMOVE_RECURSE "${WORKDIR}")

# The steps of the FMV disc tests (fmv_disc_tests.cmake). Used as
#   cmake -DSTEP=make -DFFMPEG=<ffmpeg> -DBUILDER=<fmv_disc> -DMODULE=<fmv_play.mod>
#         [-DEMULATOR=<wine>] -DMADE=<folder> -P fmv_disc_check.cmake
# which writes MADE/stream.mpg and ffmpeg's decoding of it (ref.yuv,
# ref.pcm), the same of the six-second stream (stream6.mpg, ref6.yuv,
# ref6.pcm), the stream without sound (stream_an.mpg), and the disc of each
# sequence of fmv_sequences.cmake; and
#   cmake -DSTEP=<sequence> -DPROGRAM=<grundholt_hd or grundholt>
#         -DCHECKER=<fmv_disc_check> -DMADE=<folder> [-DEMULATOR=<wine>] -DWORKDIR=<folder>
#         -P fmv_disc_check.cmake
# which runs the program on the sequence's disc in a fresh WORKDIR/game,
# traced, with one field of run-ahead and then without, and checks its
# console lines and its log; where the sequence names a reference, also
# the frames dumped and the sound captured in the run without run-ahead.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fmv_sequences.cmake)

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
  foreach(row IN LISTS FMV_SEQUENCES)
    fmv_sequence("${row}" seq)
    disc_run_make_build("the disc of the sequence ${seq_name} was not built"
      ${seq_options} --steps "${seq_steps}" fmv_play.mod ${seq_stream}.mpg ${seq_disc})
  endforeach()
  return()
endif()

set(found FALSE)
foreach(row IN LISTS FMV_SEQUENCES)
  fmv_sequence("${row}" candidate)
  if(candidate_name STREQUAL STEP)
    fmv_sequence("${row}" seq)
    set(found TRUE)
  endif()
endforeach()
if(NOT found)
  message(FATAL_ERROR "no FMV sequence is named '${STEP}'")
endif()

get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
set(DISC "${MADE}/${seq_disc}")
set(checked)
if(seq_ref)
  set(checked --dump 20 --wav sound.wav)
  disc_run_folder("${PROGRAM}" "${CHECKER}" "${MADE}/${seq_ref}.yuv" "${MADE}/${seq_ref}.pcm")
else()
  disc_run_folder("${PROGRAM}")
endif()
# The console: the sequence's lines up to its last start, the first
# picture, the two ends in either order, the picture size.
set(expected)
foreach(line IN LISTS seq_before)
  list(APPEND expected "fmv disc: ${line}")
endforeach()
list(LENGTH expected starts)
list(APPEND expected "fmv disc: first picture")
set(expected_ends "fmv disc: audio ended;fmv disc: video ended")
set(expected_last "fmv disc: info 352 240")
set(picture_lines)
foreach(count IN LISTS seq_pictures)
  list(APPEND picture_lines "fmv: video ended after ${count} pictures")
endforeach()
# Played to the end (not aborted last), the CD play finishes without an
# error, and a stream with sound starts its sound on buffered data.
set(finished TRUE)
if(seq_steps MATCHES "A[^P]*$")
  set(finished FALSE)
endif()
# Every abort of the sequence meets a play in progress.
string(REGEX MATCHALL "[Ax]" aborts "${seq_steps}")
list(LENGTH aborts aborts)

foreach(runahead 1 0)
  file(REMOVE_RECURSE "${game}/saves")
  set(outputs)
  if(runahead EQUAL 0)
    set(outputs ${checked})
  endif()
  disc_run_to_limit(run ${seq_fields} 180 ${program_name} --headless --runahead ${runahead} --trace ${outputs}
    --frames ${seq_fields} disc.bin)
  set(problem "")

  string(REGEX MATCHALL "\\[console\\] [^\n]*" console "${run_err}")
  string(REPLACE "[console] " "" console "${console}")
  list(LENGTH console lines)
  math(EXPR wanted "${starts} + 4")
  if(NOT lines EQUAL wanted)
    set(problem "the console has ${lines} lines, not ${wanted}")
  else()
    math(EXPR first_end "${starts} + 1")
    list(SUBLIST console 0 ${first_end} head)
    list(SUBLIST console ${first_end} 2 ends)
    list(SORT ends)
    list(GET console -1 last)
    if(NOT head STREQUAL expected OR NOT ends STREQUAL expected_ends OR NOT last STREQUAL expected_last)
      set(problem "the console lines are not as expected")
    endif()
  endif()
  if(problem)
    message("in ${game}: ${run_command}\nconsole lines:\n${console}\nexpected:\n${expected}, then in either "
            "order:\n${expected_ends}\nand last: ${expected_last}")
    message(FATAL_ERROR "${problem} at run-ahead ${runahead}")
  endif()

  string(REGEX MATCHALL "\nSS_Abort\n" abort_lines "${run_err}")
  list(LENGTH abort_lines abort_lines)
  if(NOT abort_lines EQUAL aborts)
    message(FATAL_ERROR "the log at run-ahead ${runahead} has ${abort_lines} SS_Abort lines, not ${aborts}")
  endif()
  string(REGEX MATCHALL "fmv: video ended after [0-9]+ pictures" pictures "${run_err}")
  if(NOT pictures STREQUAL picture_lines)
    message(FATAL_ERROR "the video's ends at run-ahead ${runahead} are\n${pictures}\nnot\n${picture_lines}")
  endif()
  if(NOT run_err MATCHES "fmv: video 176x120 25.00 fps started at field")
    message(FATAL_ERROR "the video's start line is missing at run-ahead ${runahead}:\n${run_err}")
  endif()
  set(unwanted "play overrun" "play finished [(]err [1-9]")
  set(wanted)
  if(finished)
    list(APPEND wanted "play finished [(]err 0[)]")
    if(NOT seq_stream STREQUAL "stream_an")
      list(APPEND wanted "fmv: audio started [(][1-9][0-9]* samples buffered[)]")
    endif()
  endif()
  foreach(line IN LISTS unwanted)
    if(run_err MATCHES "${line}")
      message(FATAL_ERROR "the log at run-ahead ${runahead} has the line '${line}':\n${run_err}")
    endif()
  endforeach()
  foreach(line IN LISTS wanted)
    if(NOT run_err MATCHES "${line}")
      message(FATAL_ERROR "the log at run-ahead ${runahead} lacks the line '${line}':\n${run_err}")
    endif()
  endforeach()
endforeach()
if(NOT checked)
  file(REMOVE_RECURSE "${WORKDIR}")
  return()
endif()

file(GLOB frames RELATIVE "${game}" "${game}/saves/frame_*.bmp")
list(SORT frames)
disc_run_checked(check "${game}" 120 "the frames or the sound differ from ffmpeg's decoding"
  "${game}/${checker_name}" ${seq_ref}.yuv 176 120 ${seq_ref}.pcm sound.wav ${frames})
message("${check_out}")
file(REMOVE_RECURSE "${WORKDIR}")

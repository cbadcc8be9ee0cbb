# The steps of the FMV disc tests (fmv_disc_tests.cmake). Used as
#   cmake -DSTEP=make -DFFMPEG=<ffmpeg> -DBUILDER=<fmv_disc> -DMODULE=<fmv_play.mod>
#         [-DEMULATOR=<wine>] -DMADE=<folder> -P fmv_disc_check.cmake
# which writes MADE/stream.mpg, ffmpeg's decoding of it (ref.yuv, ref.pcm)
# and MADE/disc.bin; and
#   cmake -DSTEP=play -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<fmv_disc_check>
#         -DMADE=<folder> [-DEMULATOR=<wine>] -DWORKDIR=<folder> -P fmv_disc_check.cmake
# which runs the program on the disc in a fresh WORKDIR/game and checks its
# console lines, its dumped frames and its sound.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
set(FRAMES 200)

if(STEP STREQUAL "make")
  disc_run_make_begin()
  disc_run_checked(encode "${MADE}" 120 "ffmpeg could not make the stream"
    ${FFMPEG} -hide_banner -loglevel error -y
    -f lavfi -i testsrc=size=176x120:rate=25:duration=2
    -f lavfi -i sine=frequency=440:beep_factor=3:sample_rate=44100:duration=2
    -c:v mpeg1video -b:v 400k -g 12 -bf 2 -c:a mp2 -b:a 128k -ac 2
    -f mpeg -packetsize 2324 stream.mpg)
  disc_run_checked(decode "${MADE}" 120 "ffmpeg could not decode the stream"
    ${FFMPEG} -hide_banner -loglevel error -y -threads 1 -i stream.mpg
    -map 0:v -f rawvideo -pix_fmt yuv420p ref.yuv
    -map 0:a -f s16le -ac 2 -ar 44100 ref.pcm)
  file(COPY_FILE "${MODULE}" "${MADE}/fmv_play.mod")
  disc_run_make_build("the disc was not built" fmv_play.mod stream.mpg disc.bin)
  return()
endif()

get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
set(DISC "${MADE}/disc.bin")
disc_run_folder("${PROGRAM}" "${CHECKER}" "${MADE}/ref.yuv" "${MADE}/ref.pcm")
disc_run_to_limit(run ${FRAMES} 180 ${program_name} --headless --runahead 0 --dump 20 --wav sound.wav
  --frames ${FRAMES} disc.bin)

# The console: the start, the three signals (the first picture before the
# end of the video) and the picture size, each once.
string(REGEX MATCHALL "\\[console\\] [^\n]*" console "${run_err}")
string(REPLACE "[console] " "" console "${console}")
set(expected "fmv disc: playing;fmv disc: first picture;fmv disc: video ended;fmv disc: audio ended;fmv disc: info 352 240")
set(sorted_console ${console})
set(sorted_expected ${expected})
list(SORT sorted_console)
list(SORT sorted_expected)
list(FIND console "fmv disc: first picture" first_at)
list(FIND console "fmv disc: video ended" end_at)
list(GET console 0 first_line)
list(GET console -1 last_line)
if(NOT sorted_console STREQUAL sorted_expected OR first_at GREATER end_at OR NOT first_line STREQUAL "fmv disc: playing"
   OR NOT last_line MATCHES "^fmv disc: info ")
  message("in ${game}: ${run_command}\nconsole lines:\n${console}\nexpected, in this order but for the two ends:\n${expected}")
  message(FATAL_ERROR "the console lines are not as expected")
endif()
if(NOT run_err MATCHES "fmv: video 176x120 25.00 fps started at field")
  message(FATAL_ERROR "the video's start line is missing:\n${run_err}")
endif()

file(GLOB frames RELATIVE "${game}" "${game}/saves/frame_*.bmp")
list(SORT frames)
disc_run_checked(check "${game}" 120 "the frames or the sound differ from ffmpeg's decoding"
  "${game}/${checker_name}" ref.yuv 176 120 ref.pcm sound.wav ${frames})
message("${check_out}")
file(REMOVE_RECURSE "${WORKDIR}")

# The FMV test disc, shared by the native build and the Windows build
# (where the programs, the disc builder and the checker run under wine):
#   fmv_disc_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# A fixture test makes a two-second MPEG program stream with ffmpeg (video
# 176 x 120 at 25 pictures per second, Layer II stereo sound at 44,100 Hz,
# packs of 2,324 bytes), a six-second one and a two-second one without
# sound, ffmpeg's decoding of the first two, and a disc for each sequence
# of fmv_sequences.cmake (fmv_disc: our boot module programs/fmv_play.s,
# the sequence's steps and stream as MPEG real-time sectors, with
# MUSIC.RTF or the video in data sectors where the sequence asks). Then:
#   <prefix>.fmv.<sequence>.hd/.standard: the program plays the sequence's
#     disc headless and traced, with one field of run-ahead, then without;
#     in both runs the console shows the sequence's lines before the first
#     picture, then the first picture, the ends of the video and of the
#     sound and the info block's size, the video ends after the sequence's
#     count of pictures, every abort meets a play in progress, and the CD
#     play neither overruns nor finishes with an error; where the sequence names ffmpeg's decoding, fmv_disc_check
#     finds its pictures in the frames dumped and its sound in the capture
#     of the run without run-ahead;
#   <prefix>.fmv.statehash_{play,skipped,no_sound,restart_later}_runahead_0_3:
#     the state hash of every field of the sequence is the same with 0 and
#     with 3 fields run ahead.
# Skipped without ffmpeg.
include(${CMAKE_CURRENT_LIST_DIR}/fmv_sequences.cmake)
set(FMV_DISC_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(fmv_disc_tests prefix hd standard emulator)
  find_program(GH_FFMPEG ffmpeg)
  if(NOT GH_FFMPEG)
    message(STATUS "ffmpeg not found: the FMV disc tests are left out")
    return()
  endif()
  if(NOT TARGET fmv_disc_check)
    add_executable(fmv_disc_check ${FMV_DISC_TESTS_DIR}/fmv_disc_check.cpp)
    add_executable(fmv_disc ${FMV_DISC_TESTS_DIR}/fmv_disc.cpp)
    target_link_libraries(fmv_disc PRIVATE gh_mkdisc)
  endif()
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/fmv_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/fmv_play.mod cdi_loader ${FMV_DISC_TESTS_DIR}/programs/fmv_play.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  add_custom_target(${prefix}_fmv_module ALL DEPENDS ${discs}/fmv_play.mod)

  set(made ${CMAKE_CURRENT_BINARY_DIR}/fmv_work/${prefix}.made)
  add_test(NAME ${prefix}.fmv.make_disc COMMAND ${CMAKE_COMMAND}
    -DSTEP=make -DFFMPEG=${GH_FFMPEG} -DBUILDER=$<TARGET_FILE:fmv_disc> -DMODULE=${discs}/fmv_play.mod
    -DEMULATOR=${emulator} -DMADE=${made} -P ${FMV_DISC_TESTS_DIR}/fmv_disc_check.cmake)
  # The disc's cases wait for it (the run-ahead snapshots among them): it
  # starts first.
  set_tests_properties(${prefix}.fmv.make_disc PROPERTIES TIMEOUT 300 COST 100 FIXTURES_SETUP ${prefix}_fmv_disc)

  foreach(row IN LISTS FMV_SEQUENCES)
    fmv_sequence("${row}" seq)
    foreach(flavour hd standard)
      set(name ${prefix}.fmv.${seq_name}.${flavour})
      add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
        -DSTEP=${seq_name} -DPROGRAM=${${flavour}} -DCHECKER=$<TARGET_FILE:fmv_disc_check> -DMADE=${made}
        -DEMULATOR=${emulator} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fmv_work/${name}
        -P ${FMV_DISC_TESTS_DIR}/fmv_disc_check.cmake)
      set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED ${prefix}_fmv_disc)
    endforeach()
  endforeach()

  # The restart after two ticks runs whole: the restart, the play and its end.
  foreach(disc play:170 skipped:170 no_sound:170 restart_later:540)
    string(REPLACE ":" ";" disc "${disc}")
    list(GET disc 0 sequence)
    list(GET disc 1 fields)
    if(sequence STREQUAL "play")
      set(name ${prefix}.fmv.statehash_runahead_0_3)
      set(file disc.bin)
    else()
      set(name ${prefix}.fmv.statehash_${sequence}_runahead_0_3)
      set(file disc_${sequence}.bin)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${hd} -DEMULATOR=${emulator} -DDISC=${made}/${file}
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fmv_work/${name}
      "-DARGS_A=--statehash|--runahead|0|--frames|${fields}" "-DARGS_B=--statehash|--runahead|3|--frames|${fields}"
      "-DLINES=statehash " -DMIN_LINES=150 -DSTATUS=0
      -P ${CMAKE_SOURCE_DIR}/tests/state/state_run_compare.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED ${prefix}_fmv_disc)
  endforeach()
endfunction()

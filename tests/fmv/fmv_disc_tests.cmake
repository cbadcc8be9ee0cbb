# The FMV test disc, shared by the native build and the Windows build
# (where the programs, the disc builder and the checker run under wine):
#   fmv_disc_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# A fixture test makes a two-second MPEG program stream with ffmpeg (video
# 176 x 120 at 25 pictures per second, Layer II stereo sound at 44,100 Hz,
# packs of 2,324 bytes), ffmpeg's own decoding of it, and the disc
# (fmv_disc: our boot module programs/fmv_play.s and the stream as MPEG
# real-time sectors); and a six-second stream of the same kind with its
# decoding and a second disc (fmv_disc --music). Then:
#   <prefix>.fmv.play.hd/.standard: the program plays the disc headless
#     with one field of run-ahead, then without, dumping every 20th field
#     and capturing the sound; the console of both runs shows the
#     first-picture, video-end and audio-end signals and the info block's
#     size, and fmv_disc_check finds ffmpeg's pictures in the dumped frames
#     and its sound in the capture of the run without;
#   <prefix>.fmv.statehash_runahead_0_3: the state hash of every field of
#     the playback is the same with 0 and with 3 fields run ahead;
#   <prefix>.fmv.after_abort.hd/.standard: on the second disc (the
#     six-second stream of 150 pictures, and MUSIC.RTF) the program,
#     assembled with ABORT_FIRST, plays music, starts MV_Play and MA_Play,
#     aborts the music and only then starts the video's SS_Play: every
#     picture and the sound play, the CD play finishes without an overrun
#     or an error, and the dumped frames and the capture hold ffmpeg's
#     pictures and sound;
#   <prefix>.fmv.skipped.hd/.standard: the program, assembled with
#     ABORT_AT_ONCE, aborts the video's CD play one tick after its SS_Play,
#     before any list of the sound is full; and
#   <prefix>.fmv.no_sound.hd/.standard: the program plays a stream made
#     without sound packets: in both, at run-ahead 0 and 1, the ends of the
#     video and of the sound and the info line come;
#   <prefix>.fmv.statehash_{skipped,no_sound}_runahead_0_3: the state hash
#     of every field of those two runs is the same with 0 and with 3 fields
#     run ahead.
# Skipped without ffmpeg.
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
  gh_os9_program(${discs}/fmv_after_abort.mod cdi_loader ${FMV_DISC_TESTS_DIR}/programs/fmv_play.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo DEFSYM ABORT_FIRST=1)
  gh_os9_program(${discs}/fmv_skipped.mod cdi_loader ${FMV_DISC_TESTS_DIR}/programs/fmv_play.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo DEFSYM ABORT_AT_ONCE=1)
  add_custom_target(${prefix}_fmv_module ALL
    DEPENDS ${discs}/fmv_play.mod ${discs}/fmv_after_abort.mod ${discs}/fmv_skipped.mod)

  set(made ${CMAKE_CURRENT_BINARY_DIR}/fmv_work/${prefix}.made)
  add_test(NAME ${prefix}.fmv.make_disc COMMAND ${CMAKE_COMMAND}
    -DSTEP=make -DFFMPEG=${GH_FFMPEG} -DBUILDER=$<TARGET_FILE:fmv_disc> -DMODULE=${discs}/fmv_play.mod
    -DMODULE_AFTER_ABORT=${discs}/fmv_after_abort.mod -DMODULE_SKIPPED=${discs}/fmv_skipped.mod
    -DEMULATOR=${emulator} -DMADE=${made} -P ${FMV_DISC_TESTS_DIR}/fmv_disc_check.cmake)
  # The disc's cases wait for it (the run-ahead snapshots among them): it
  # starts first.
  set_tests_properties(${prefix}.fmv.make_disc PROPERTIES TIMEOUT 300 COST 100 FIXTURES_SETUP ${prefix}_fmv_disc)

  foreach(step play after_abort skipped no_sound)
    foreach(flavour hd standard)
      set(name ${prefix}.fmv.${step}.${flavour})
      add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
        -DSTEP=${step} -DPROGRAM=${${flavour}} -DCHECKER=$<TARGET_FILE:fmv_disc_check> -DMADE=${made}
        -DEMULATOR=${emulator} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fmv_work/${name}
        -P ${FMV_DISC_TESTS_DIR}/fmv_disc_check.cmake)
      set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED ${prefix}_fmv_disc)
    endforeach()
  endforeach()

  foreach(disc "" _skipped _no_sound)
    set(name ${prefix}.fmv.statehash${disc}_runahead_0_3)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${hd} -DEMULATOR=${emulator} -DDISC=${made}/disc${disc}.bin
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fmv_work/${name}
      "-DARGS_A=--statehash|--runahead|0|--frames|170" "-DARGS_B=--statehash|--runahead|3|--frames|170"
      "-DLINES=statehash " -DMIN_LINES=150 -DSTATUS=0
      -P ${CMAKE_SOURCE_DIR}/tests/state/state_run_compare.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED ${prefix}_fmv_disc)
  endforeach()
endfunction()

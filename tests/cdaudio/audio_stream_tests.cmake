# The real-time streaming test disc, shared by the native build and the
# Windows build (where the programs, the disc builder and the checker run
# under wine):
#   audio_stream_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# Each test builds the disc with audio_stream_disc from the boot module
# (programs/stream.s) and one real-time file whose audio sectors on channel
# 1 interleave with data sectors on channel 2, runs the program headless
# without run-ahead, with the level-3 trace and a --wav capture, and
# compares its console lines (one per signal of the play) with
# audio_stream_console.txt; audio_stream_check then computes the capture
# from the disc's audio sectors on the sector and field grid and compares
# every frame.
#
# When each sector sounds: file sector j is read at sector step K + j, at
# clock 53,333 x (K + j), and its frames wait in the CD-audio ring until the
# fields (clock 66,666 x m) mix them, one per output frame, output frame k
# belonging to clock k x 4,000,000 / 44,100. K depends on the instructions
# run before SS_Play, so the checker takes it from the trace: the number of
# "-- field" lines before "  sector 0" and the order of the field and
# sector lines after it fix it, and must be the grid's order.
set(AUDIO_STREAM_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(audio_stream_tests prefix hd standard emulator)
  if(NOT TARGET audio_stream_check)
    add_executable(audio_stream_check ${AUDIO_STREAM_TESTS_DIR}/audio_stream_check.cpp)
    add_executable(audio_stream_disc ${AUDIO_STREAM_TESTS_DIR}/audio_stream_disc.cpp)
    target_link_libraries(audio_stream_disc PRIVATE gh_mkdisc)
  endif()
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/audio_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/stream.mod cdi_loader ${AUDIO_STREAM_TESTS_DIR}/programs/stream.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  add_custom_target(${prefix}_stream_module ALL DEPENDS ${discs}/stream.mod)
  foreach(flavour hd standard)
    set(name ${prefix}.stream.${flavour})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${${flavour}} -DCHECKER=$<TARGET_FILE:audio_stream_check>
      -DBUILDER=$<TARGET_FILE:audio_stream_disc> -DMODULE=${discs}/stream.mod -DEMULATOR=${emulator}
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/audio_work/${name}
      -DFRAMES=110 -DEXPECTED=${AUDIO_STREAM_TESTS_DIR}/audio_stream_console.txt
      -P ${AUDIO_STREAM_TESTS_DIR}/audio_stream_check.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()

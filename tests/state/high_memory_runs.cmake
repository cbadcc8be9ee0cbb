# The high-memory disc end to end:
#   high_memory_tests(<test name prefix> <grundholt_hd> <grundholt> <made folder of the FMV disc>
#                     <its fixture> <emulator or "">)
# The disc's boot module (programs/high_memory.s) keeps its play control
# block, play control lists and their buffers and the sound map's status
# block above the heap's high-water mark, which no state holds, while a
# real-time play with records, an MPEG play and a sound map run. Each case
# plays it to field 300 at run-ahead 0, 1 and 3 and compares the whole
# 68000 memory of the three runs there. The MPEG program stream is the FMV
# disc's (its fixture makes it with ffmpeg); without ffmpeg the cases are
# left out.
set(HIGH_MEMORY_RUNS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(high_memory_tests prefix hd standard fmv_made fmv_fixture emulator)
  find_program(GH_FFMPEG ffmpeg)
  if(NOT GH_FFMPEG)
    message(STATUS "ffmpeg not found: the high-memory disc tests are left out")
    return()
  endif()
  if(NOT TARGET high_memory_disc)
    add_executable(high_memory_disc ${HIGH_MEMORY_RUNS_DIR}/high_memory_disc.cpp)
    target_link_libraries(high_memory_disc PRIVATE gh_mkdisc)
  endif()
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/high_memory_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/high_memory.mod cdi_loader ${HIGH_MEMORY_RUNS_DIR}/programs/high_memory.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  add_custom_target(${prefix}_module ALL DEPENDS ${discs}/high_memory.mod)

  foreach(flavour hd standard)
    set(name ${prefix}.runahead_0_1_3.${flavour})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${${flavour}} -DEMULATOR=${emulator} -DBUILDER=$<TARGET_FILE:high_memory_disc>
      -DMODULE=${discs}/high_memory.mod -DSTREAM=${fmv_made}/stream.mpg
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/high_memory_work/${name} -DFRAMES=300 "-DAHEAD=0|1|3"
      -P ${HIGH_MEMORY_RUNS_DIR}/high_memory_check.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED ${fmv_fixture})
  endforeach()
endfunction()

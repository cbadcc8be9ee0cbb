# The soak disc, shared by the native build and the Windows build (where
# the program and the disc builder run under wine):
#   soak_tests(<test name prefix> <grundholt_hd> <emulator or "">)
# Its boot module (programs/soak.s) makes seeded random system calls and
# driver calls with hostile arguments (display control, cursor and pointer,
# sound maps of 0 to 65,535 groups, CD paths opened, duplicated and closed,
# SS_Play and SS_Abort on looping and self-referencing lists, MV_Play and
# MA_Play, forks of programs/soak_child.s, which arms signals and dies,
# alarms and signals, memory requested and returned in odd pieces at odd
# addresses, NVR files) in batches with a wait of a few fields after each.
# A fixture test builds the disc (tools/soak/soak_disc, with a short MPEG
# stream of ffmpeg's when ffmpeg is there); then each seed runs the HD
# program headless with --statetest and the program's own run-ahead, saving
# to slot 1 and loading it again from a --script, and soak_check.cmake
# fails it on any failed restore, fatal report, sanitizer report, failed
# save or load, an exit other than at the field limit, or a hang (the
# case's time-out). tools/soak/run_soak.sh runs the same step for many
# seeds outside CI.
set(SOAK_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})
# Saves and loads every few dozen fields: a request made while the child
# runs is refused, a later one is not.
set(SOAK_SCRIPT "40:Q,60:W,90:Q,110:W,140:Q,160:W" CACHE INTERNAL "the soak runs' quick saves and loads")
set(SOAK_FRAMES 200 CACHE INTERNAL "fields of each soak run in the test suite")

function(soak_tests prefix hd emulator)
  if(NOT TARGET soak_disc)
    add_executable(soak_disc ${CMAKE_SOURCE_DIR}/tools/soak/soak_disc.cpp)
    target_link_libraries(soak_disc PRIVATE gh_mkdisc)
  endif()
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/soak_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/soak.mod cdi_loader ${SOAK_TESTS_DIR}/programs/soak.s)
  gh_os9_program(${discs}/soak_child.mod soak_child ${SOAK_TESTS_DIR}/programs/soak_child.s)
  add_custom_target(${prefix}_soak_modules ALL DEPENDS ${discs}/soak.mod ${discs}/soak_child.mod)

  find_program(GH_FFMPEG ffmpeg)
  set(ffmpeg "")
  if(GH_FFMPEG)
    set(ffmpeg -DFFMPEG=${GH_FFMPEG})
  endif()
  set(made ${CMAKE_CURRENT_BINARY_DIR}/soak_work/${prefix}.made)
  add_test(NAME ${prefix}.soak.make_disc COMMAND ${CMAKE_COMMAND}
    -DSTEP=make ${ffmpeg} -DBUILDER=$<TARGET_FILE:soak_disc> -DMODULE=${discs}/soak.mod
    -DCHILD=${discs}/soak_child.mod -DEMULATOR=${emulator} -DMADE=${made} -P ${SOAK_TESTS_DIR}/soak_check.cmake)
  set_tests_properties(${prefix}.soak.make_disc PROPERTIES TIMEOUT 120 COST 100 FIXTURES_SETUP ${prefix}_soak_disc)

  # A few seeds of the whole mix; tools/soak/run_soak.sh runs hundreds.
  foreach(seed 1 2 3)
    set(name ${prefix}.soak.seed_${seed})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
      -DSTEP=run -DPROGRAM=${hd} -DMADE=${made} -DSEED=${seed} -DFRAMES=${SOAK_FRAMES}
      -DSCRIPT=${SOAK_SCRIPT} -DEMULATOR=${emulator} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/soak_work/${name}
      -P ${SOAK_TESTS_DIR}/soak_check.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 180 FIXTURES_REQUIRED ${prefix}_soak_disc)
  endforeach()
endfunction()

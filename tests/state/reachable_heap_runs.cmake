# The heap disc end to end, shared by the native build and the Windows
# build (programs under wine):
#   reachable_heap_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# The disc's boot module (programs/reachable_heap.s) returns pieces of its
# memory at odd addresses and of odd sizes, so that the heap's free list
# leaves the 16-byte grid, and goes on doing so on every tick. Each case
# runs one program headless to the field limit, where it must end with
# status 0: every state the machine reached loaded again, at every field
# (the state test) or after every run-ahead, and every check of the
# program held.
set(REACHABLE_HEAP_RUNS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(reachable_heap_tests prefix hd standard emulator)
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/reachable_heap_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/reachable_heap.mod cdi_loader ${REACHABLE_HEAP_RUNS_DIR}/programs/reachable_heap.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tests/os9/programs)
  gh_disc_image(${discs}/reachable_heap.bin FILES CMDS/cdi_loader=${discs}/reachable_heap.mod)
  add_custom_target(${prefix}_discs ALL DEPENDS ${discs}/reachable_heap.bin)

  # reachable_heap_case(<name> <program> <arg>...)
  function(reachable_heap_case name program)
    string(REPLACE ";" "|" args "${ARGN}")
    add_test(NAME ${prefix}.${name} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${program} -DEMULATOR=${emulator} -DDISC=${discs}/reachable_heap.bin
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/reachable_heap_work/${name} -DFRAMES=150 "-DARGS=${args}"
      -P ${REACHABLE_HEAP_RUNS_DIR}/reachable_heap_check.cmake)
    set_tests_properties(${prefix}.${name} PROPERTIES TIMEOUT 300)
  endfunction()

  reachable_heap_case(statetest.hd ${hd} --statetest --runahead 0)
  reachable_heap_case(runahead_1.hd ${hd} --runahead 1)
  reachable_heap_case(runahead_3.hd ${hd} --runahead 3)
  reachable_heap_case(statetest_runahead_3.standard ${standard} --statetest --runahead 3)
endfunction()

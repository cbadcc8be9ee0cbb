# The shared-CD-path test disc, shared by the native build and the Windows
# build (where the programs run under wine):
#   reachable_cd_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# The disc's boot module (programs/reachable_cd.s) duplicates CD-file paths
# with I$Dup, closes one of the two, plays from the other, aborts, closes
# the last path during a play and opens the file again, checking each step
# itself. Each case runs it headless to the field limit with the run-ahead
# or the state test given: every state it passes through must capture and
# load, and the console lines must equal reachable_cd_console.txt.
set(REACHABLE_CD_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(reachable_cd_tests prefix hd standard emulator)
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/audio_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/reachable_cd.mod cdi_loader ${REACHABLE_CD_TESTS_DIR}/programs/reachable_cd.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  # A: 24 sectors of one 16-byte pattern; B: 100 bytes of 'B'.
  string(REPEAT "0123456789abcdef" 3072 a_bytes)
  string(REPEAT "B" 100 b_bytes)
  file(WRITE ${discs}/reach_a.dat "${a_bytes}")
  file(WRITE ${discs}/reach_b.dat "${b_bytes}")
  gh_disc_image(${discs}/reachable_cd.bin FILES CMDS/cdi_loader=${discs}/reachable_cd.mod
    REACH_A.DAT=${discs}/reach_a.dat REACH_B.DAT=${discs}/reach_b.dat)
  add_custom_target(${prefix}_reachable_cd_disc ALL DEPENDS ${discs}/reachable_cd.bin)

  # reachable_cd_case(<name> <program> <arg>...)
  function(reachable_cd_case name program)
    string(REPLACE ";" "|" args "${ARGN}")
    set(test ${prefix}.reachable_cd.${name})
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${program} -DEMULATOR=${emulator} -DDISC=${discs}/reachable_cd.bin
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/audio_work/${test} -DFRAMES=150 "-DARGS=${args}"
      -DEXPECTED=${REACHABLE_CD_TESTS_DIR}/reachable_cd_console.txt
      -P ${REACHABLE_CD_TESTS_DIR}/reachable_cd_check.cmake)
    set_tests_properties(${test} PROPERTIES TIMEOUT 300)
  endfunction()
  reachable_cd_case(runahead_1.hd ${hd} --runahead 1)
  reachable_cd_case(runahead_3.hd ${hd} --runahead 3)
  reachable_cd_case(statetest.hd ${hd} --statetest --runahead 0)
  reachable_cd_case(statetest.standard ${standard} --statetest --runahead 0)
endfunction()

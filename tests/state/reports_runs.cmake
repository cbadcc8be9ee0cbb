# The reports disc end to end:
#   reports_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# The disc's boot module (programs/reports.s) makes every kind of call that
# the system answers without serving it, twice, in one field after the
# first few. Each case runs one program headless at run-ahead 0, 1 and 3;
# every run must end with F$Exit(0), and its report lines must be those of
# reports_log.txt, each once and in that order: a report met first in a
# field run ahead is written by the real field.
set(REPORTS_RUNS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(reports_tests prefix hd standard emulator)
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/reports_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/reports.mod cdi_loader ${REPORTS_RUNS_DIR}/programs/reports.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tests/os9/programs)
  gh_disc_image(${discs}/reports.bin FILES CMDS/cdi_loader=${discs}/reports.mod)
  add_custom_target(${prefix}_discs ALL DEPENDS ${discs}/reports.bin)

  foreach(flavour hd standard)
    set(name ${prefix}.runahead_0_1_3.${flavour})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${${flavour}} -DEMULATOR=${emulator} -DDISC=${discs}/reports.bin
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/reports_work/${name} -DEXPECTED=${REPORTS_RUNS_DIR}/reports_log.txt
      "-DAHEAD=0|1|3" -P ${REPORTS_RUNS_DIR}/reports_check.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()

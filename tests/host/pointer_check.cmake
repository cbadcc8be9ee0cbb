# One or more runs of the pointer disc and the check of their console lines.
# Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> [-DEMULATOR=<wine>]
#         -DDISC=<pointer .bin> -DWORKDIR=<folder> -DFRAMES=<n>
#         [-DARGS=<arg>|...] [-DRUNS=<n>]
#         -DEXPECTED=<file> | -DDIFFERENT_FROM=<file>
#         -P pointer_check.cmake
# The program and the disc are copied into a fresh WORKDIR/game; each of
# the RUNS runs (default 1) goes headless with the field limit FRAMES and
# without run-ahead unless ARGS, which come after, ask for it, and must end
# at that limit with status 0 (a failing check of the disc's program ends
# it earlier with its number).
# The "[console] " lines of every run must equal EXPECTED's lines, or must
# differ from DIFFERENT_FROM's while holding more than the field-0 line.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
if(NOT RUNS)
  set(RUNS 1)
endif()
get_filename_component(program_name "${PROGRAM}" NAME)
disc_run_folder("${PROGRAM}")
string(REPLACE "|" ";" args "${ARGS}")
set(args --headless --runahead 0 --frames ${FRAMES} ${args} disc.bin)
string(REPLACE ";" " " command "${program_name} ${args}")

set(problems "")
set(run 0)
while(run LESS RUNS)
  math(EXPR run "${run} + 1")
  disc_run_tool(run_${run} "${game}" 120 "${game}/${program_name}" ${args})
  set(status "${run_${run}_status}")
  set(err "${run_${run}_err}")
  if(NOT "${status}" STREQUAL "0" OR NOT "${err}" MATCHES "\nreached ${FRAMES} fields, exiting\n$")
    string(APPEND problems "run ${run}: exit status ${status}; expected 0 at the field limit\n")
  endif()
  string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${err}")
  string(REPLACE ";" "" console "${lines}")
  string(REPLACE "[console] " "" console "${console}")
  if(DEFINED EXPECTED)
    file(READ "${EXPECTED}" expected)
    if(NOT console STREQUAL expected)
      string(APPEND problems "run ${run}: console lines differ; expected:\n${expected}got:\n${console}")
    endif()
  else()
    file(READ "${DIFFERENT_FROM}" other)
    string(REGEX MATCHALL "\n" ends "${console}")
    list(LENGTH ends count)
    if(console STREQUAL other OR count LESS 2)
      string(APPEND problems "run ${run}: console lines should differ from ${DIFFERENT_FROM}; got:\n${console}")
    endif()
  endif()
endwhile()

if(problems)
  message("in ${game}: ${command}\n${problems}--- standard error of the last run:\n${err}---")
  message(FATAL_ERROR "the pointer readings are not as expected")
endif()
# Passed: the memory dump at the field limit takes 16 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

# Two runs of the on-screen message disc and the check of their frames.
# Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<osd_frame_check>
#         [-DEMULATOR=<wine>] -DDISC=<osd .bin> -DWORKDIR=<folder>
#         -DFRAMES=<n> -DSCRIPT=<script> -DMESSAGE=<text>
#         -DFIRST=<field> -DLAST=<field> [-DARGS=<arg>|...]
#         -P osd_disc_check.cmake
# The program, the checker and the disc are copied into a fresh
# WORKDIR/game. Both runs go headless without run-ahead, dump every field
# and must end with status 0 at the field limit FRAMES; ARGS come after the
# common options in both (so a --runahead there wins). The first run is plain; the second adds
# --script SCRIPT and --statehash. After each run its saves folder moves
# to WORKDIR/plain or WORKDIR/message. Then:
#   - the plain run's log must not hold MESSAGE; the scripted run's must
#     hold it once for each event of SCRIPT;
#   - the scripted run must log no "statehash <n>:" line for the fields
#     from the first request (FIRST - 1) to LAST, and at least one after
#     LAST: those fields lie inside the forked child's time, and the child
#     ends before the run does;
#   - osd_frame_check compares the two runs' dumps of fields 1 to FRAMES,
#     with the message expected on FIRST to LAST.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
disc_run_folder("${PROGRAM}" "${CHECKER}")
string(REPLACE "|" ";" extra "${ARGS}")
set(aspect 0)
list(FIND extra --aspect at)
if(at GREATER_EQUAL 0)
  math(EXPR at "${at} + 1")
  list(GET extra ${at} aspect)
endif()

set(problems "")
# run_disc(<run name> <arg>...): one run; its standard error goes to
# <run name>_err, its saves folder to WORKDIR/<run name>.
function(run_disc run)
  disc_run_to_limit(${run} ${FRAMES} 300 ${program_name} --headless --runahead 0 --dump 1 --frames ${FRAMES} ${extra}
    ${ARGN} disc.bin)
  file(REMOVE "${game}/saves/ramdump.bin")
  file(RENAME "${game}/saves" "${WORKDIR}/${run}")
  set(${run}_err "${${run}_err}" PARENT_SCOPE)
  set(${run}_command "${${run}_command}" PARENT_SCOPE)
endfunction()

run_disc(plain)
run_disc(message --statehash --script ${SCRIPT})

# The message's log lines.
string(REGEX MATCHALL "${MESSAGE}" plain_lines "${plain_err}")
string(REGEX MATCHALL "${MESSAGE}" message_lines "${message_err}")
string(REPLACE "," ";" events "${SCRIPT}")
list(LENGTH plain_lines plain_count)
list(LENGTH message_lines message_count)
list(LENGTH events event_count)
if(NOT plain_count EQUAL 0)
  string(APPEND problems "the plain run logs '${MESSAGE}' ${plain_count} times\n")
endif()
if(NOT message_count EQUAL event_count)
  string(APPEND problems "the scripted run logs '${MESSAGE}' ${message_count} times, expected ${event_count}\n")
endif()

# The fields at run depth 1 of the scripted run.
string(REGEX MATCHALL "statehash [0-9]+:" hashes "${message_err}")
math(EXPR request "${FIRST} - 1")
set(inside "")
set(after 0)
foreach(h ${hashes})
  string(REGEX REPLACE "statehash ([0-9]+):" "\\1" n "${h}")
  if(n GREATER_EQUAL request AND n LESS_EQUAL LAST)
    list(APPEND inside ${n})
  elseif(n GREATER LAST)
    math(EXPR after "${after} + 1")
  endif()
endforeach()
if(inside)
  string(REPLACE ";" " " inside "${inside}")
  string(APPEND problems "fields ${inside} ran at run depth 1, not inside the forked child's time\n")
endif()
if(after EQUAL 0)
  string(APPEND problems "no field after ${LAST} ran at run depth 1: the forked child did not end in time\n")
endif()

disc_run_tool(check "${WORKDIR}" 300
  "${game}/${checker_name}" plain message ${FRAMES} ${FIRST} ${LAST} ${aspect} "${MESSAGE}")
set(report "${check_out}")
if(NOT "${check_status}" STREQUAL "0")
  string(APPEND problems "${checker_name}: status ${check_status}\n${report}")
endif()

if(problems)
  message("in ${WORKDIR}:\n  ${plain_command}\n  ${message_command}\n${problems}"
          "--- standard error of the scripted run:\n${message_err}---")
  message(FATAL_ERROR "the on-screen message is not as expected")
endif()
message("${report}")
# Passed: the dumps of both runs take 320 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

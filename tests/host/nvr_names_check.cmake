# Three runs of a program on the NVR names' disc (programs/nvr_names.s) in
# a folder of their own: each run's console lines must be the ones that
# nvr_names_console.txt gives for it under "--- run <n>", so that every
# name reads its own text; no run may log that a name's file is kept in
# memory only, and no temporary file may stay behind. Used as
#   cmake -DPROGRAM=<program> [-DEMULATOR=<wine>] -DWORKDIR=<folder>
#         -DDISC=<nvr_names.bin> -DCONSOLE=<nvr_names_console.txt>
#         -P nvr_names_check.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
disc_run_folder("${PROGRAM}")
get_filename_component(program_name "${PROGRAM}" NAME)
file(READ "${CONSOLE}" expected_runs)
set(problems "")
set(outputs "")
foreach(run 1 2 3)
  disc_run_tool(run_${run} "${game}" 120 "${game}/${program_name}" --headless disc.bin)
  set(err "${run_${run}_err}")
  string(APPEND outputs "--- standard error of run ${run}:\n${err}")
  if(NOT "${run_${run}_status}" STREQUAL "0")
    string(APPEND problems "run ${run}: exit status ${run_${run}_status}\n")
  endif()
  # The lines after "--- run <run>" up to the next such line.
  set(marker "--- run ${run}\n")
  string(FIND "${expected_runs}" "${marker}" at)
  string(LENGTH "${marker}" marker_length)
  math(EXPR at "${at} + ${marker_length}")
  string(SUBSTRING "${expected_runs}" ${at} -1 expected)
  string(FIND "${expected}" "--- run" end)
  string(SUBSTRING "${expected}" 0 ${end} expected)
  string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${err}")
  string(REPLACE ";" "" got "${lines}")
  string(REPLACE "[console] " "" got "${got}")
  if(NOT got STREQUAL expected)
    string(APPEND problems "run ${run}: console lines\n${got}expected\n${expected}")
  endif()
  if(err MATCHES "kept in memory only")
    string(APPEND problems "run ${run}: a name's file is kept in memory only\n")
  endif()
  if(EXISTS "${game}/saves/tmp_nvr.bin")
    string(APPEND problems "run ${run}: saves/tmp_nvr.bin left behind\n")
  endif()
endforeach()
if(problems)
  message("in ${game}:\n${outputs}---")
  message(FATAL_ERROR "the NVR names did not keep their own files:\n${problems}")
endif()
file(REMOVE_RECURSE "${WORKDIR}")

# Two headless runs of one program on one disc, each in a folder of its own,
# whose log lines of one kind must be equal. Used as
#   cmake -DPROGRAM=<program file> [-DEMULATOR=<wine>] -DWORKDIR=<folder>
#         -DDISC=<disc image> -DARGS_A=<arg>|... -DARGS_B=<arg>|...
#         -DLINES=<regex of the compared lines> [-DMIN_LINES=<n>]
#         -DSTATUS=<exit status of both runs> [-DLAST=<regex the last line must match>]
#         -P state_run_compare.cmake
# Both runs must end with STATUS; the lines of standard error matching
# LINES (anchored at the line start) must be the same in both, at least
# MIN_LINES of them (default 1); with LAST, the last compared line of both
# runs must match it.
if(NOT MIN_LINES)
  set(MIN_LINES 1)
endif()
file(REMOVE_RECURSE "${WORKDIR}")
get_filename_component(program_name "${PROGRAM}" NAME)
set(problems "")
foreach(run A B)
  set(dir "${WORKDIR}/${run}")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${PROGRAM}" DESTINATION "${dir}")
  file(COPY_FILE "${DISC}" "${dir}/disc.bin")
  string(REPLACE "|" ";" args "${ARGS_${run}}")
  # Output through files: helper processes of wine would hold a pipe open.
  execute_process(
    COMMAND ${EMULATOR} "${dir}/${program_name}" --headless ${args} disc.bin
    WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE status
    OUTPUT_FILE "${dir}/stdout.txt"
    ERROR_FILE "${dir}/stderr.txt"
    TIMEOUT 240)
  if(NOT "${status}" STREQUAL "${STATUS}")
    string(APPEND problems "run ${run} (${ARGS_${run}}): exit status ${status}, expected ${STATUS}\n")
  endif()
  file(READ "${dir}/stderr.txt" err)
  string(REPLACE "\r\n" "\n" err "${err}")
  string(REGEX MATCHALL "(^|\n)${LINES}[^\n]*" lines_${run} "${err}")
  list(LENGTH lines_${run} count_${run})
endforeach()
if(count_A LESS MIN_LINES)
  string(APPEND problems "run A has ${count_A} compared lines, expected at least ${MIN_LINES}\n")
endif()
if(NOT "${lines_A}" STREQUAL "${lines_B}")
  # Name the first line that differs.
  math(EXPR last "${count_A} - 1")
  foreach(i RANGE ${last})
    list(GET lines_A ${i} a)
    if(i LESS count_B)
      list(GET lines_B ${i} b)
    else()
      set(b "(none)")
    endif()
    if(NOT "${a}" STREQUAL "${b}")
      string(APPEND problems "line ${i} differs:\n  A: ${a}\n  B: ${b}\n")
      break()
    endif()
  endforeach()
  string(APPEND problems "runs A and B give ${count_A} and ${count_B} lines\n")
endif()
if(DEFINED LAST AND count_A GREATER 0)
  foreach(run A B)
    list(GET lines_${run} -1 line)
    if(NOT line MATCHES "${LAST}")
      string(APPEND problems "the last line of run ${run} is '${line}', expected ${LAST}\n")
    endif()
  endforeach()
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()

# The reports disc end to end (reports_runs.cmake). Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> [-DEMULATOR=<wine>]
#         -DDISC=<reports disc .bin> -DWORKDIR=<folder> -DEXPECTED=<file>
#         -DAHEAD=<n>|... -P reports_check.cmake
# Runs the program headless once per run-ahead setting in AHEAD, each in a
# fresh WORKDIR/ahead_<n>/game; each run must end with status 0 (the disc's
# F$Exit(0); a failed check ends it with the check's number), and the
# report lines of its output must be the lines of EXPECTED.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
set(root "${WORKDIR}")
get_filename_component(program_name "${PROGRAM}" NAME)
file(READ "${EXPECTED}" expected)
# The lines of the system's reports of calls it does not serve.
set(report "(unimplemented OS-9 call |UCM [gs]etstat |PTR [gs]etstat |DC function |SM function |SD function |audio [gs]etstat |fmv: unknown )")
string(REPLACE "|" ";" settings "${AHEAD}")
set(problems "")
foreach(ahead ${settings})
  set(WORKDIR "${root}/ahead_${ahead}")
  disc_run_folder("${PROGRAM}")
  disc_run_checked(run "${game}" 120 "run-ahead ${ahead}: the run did not end with status 0"
    "${game}/${program_name}" --headless --runahead ${ahead} disc.bin)
  string(REGEX MATCHALL "(^|\n)${report}[^\n]*" lines "${run_out}")
  string(REPLACE ";" "" reports "${lines}")
  string(REGEX REPLACE "^\n" "" reports "${reports}")
  if(NOT reports STREQUAL "")
    string(APPEND reports "\n")
  endif()
  if(NOT reports STREQUAL expected)
    string(APPEND problems "run-ahead ${ahead}: the report lines differ; expected:\n${expected}got:\n${reports}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
file(REMOVE_RECURSE "${root}")

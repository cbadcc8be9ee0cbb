# One run of the sound-map test disc and the check of its capture. Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<audio_wav_check>
#         [-DEMULATOR=<wine>] -DDISC=<disc .bin> -DWORKDIR=<folder>
#         -DFRAMES=<n> -DEXPECTED=<console lines> -P audio_disc_check.cmake
# The program, the checker and the disc are copied into a fresh
# WORKDIR/game; the program runs there headless without run-ahead, with the
# trace and --wav sound.wav, and must end with status 0 at field FRAMES.
# Its console lines must equal EXPECTED's; the start clocks of map 1 and the
# switch frame come from the trace for the checker. Output goes through
# files, not pipes: helper processes that wine starts inherit the handles
# and would hold a pipe open after the run.
set(game "${WORKDIR}/game")
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${game}")
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
file(COPY "${PROGRAM}" "${CHECKER}" DESTINATION "${game}")
file(COPY_FILE "${DISC}" "${game}/disc.bin")

set(args --headless --runahead 0 --trace --wav sound.wav --frames ${FRAMES} disc.bin)
string(REPLACE ";" " " command "${program_name} ${args}")
execute_process(
  COMMAND ${EMULATOR} "${game}/${program_name}" ${args}
  WORKING_DIRECTORY "${game}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${WORKDIR}/stdout.txt"
  ERROR_FILE "${WORKDIR}/stderr.txt"
  TIMEOUT 120)
file(READ "${WORKDIR}/stderr.txt" err)
string(REPLACE "\r\n" "\n" err "${err}")
if(NOT "${status}" STREQUAL "0" OR NOT "${err}" MATCHES "\nreached ${FRAMES} fields, exiting\n$")
  string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${err}")
  message("in ${game}: ${command}: exit status ${status}, expected 0 at the field limit "
          "(a failing check of the disc's program ends it with its number)\n${lines}")
  message(FATAL_ERROR "the program did not run as expected")
endif()

string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${err}")
string(REPLACE ";" "" console "${lines}")
string(REPLACE "[console] " "" console "${console}")
file(READ "${EXPECTED}" expected)
if(NOT console STREQUAL expected)
  message("in ${game}: ${command}\nconsole lines differ; expected:\n${expected}got:\n${console}")
  message(FATAL_ERROR "the console lines are not as expected")
endif()

string(REGEX MATCHALL "sm_decode id 1 cyc [0-9]+ rendered [0-9]+ ck [0-9a-f]+ cont 0" starts "${err}")
string(REGEX MATCH "SM switch to 2 at [0-9]+" switch "${err}")
list(LENGTH starts count)
if(NOT count EQUAL 2 OR NOT switch)
  message("in ${game}: ${command}\nthe trace has ${count} starts of map 1 and the switch '${switch}'")
  message(FATAL_ERROR "the trace lacks the sound starts")
endif()
set(clocks)
foreach(line ${starts})
  string(REGEX REPLACE "^sm_decode id 1 cyc ([0-9]+) .*" "\\1" clock "${line}")
  list(APPEND clocks ${clock})
endforeach()
list(GET clocks 0 clock1)
list(GET clocks 1 clock3)
string(REGEX REPLACE "^SM switch to 2 at " "" switch "${switch}")

execute_process(
  COMMAND ${EMULATOR} "${game}/${checker_name}" sound.wav ${clock1} ${switch} ${clock3}
  WORKING_DIRECTORY "${game}"
  RESULT_VARIABLE check_status
  OUTPUT_FILE "${WORKDIR}/check.txt"
  ERROR_FILE "${WORKDIR}/check_stderr.txt"
  TIMEOUT 120)
file(READ "${WORKDIR}/check.txt" report)
file(READ "${WORKDIR}/check_stderr.txt" check_err)
string(REPLACE "\r\n" "\n" report "${report}${check_err}")
if(NOT "${check_status}" STREQUAL "0")
  message("in ${game}: ${command}, then ${checker_name} sound.wav ${clock1} ${switch} ${clock3}: "
          "status ${check_status}\n${report}")
  message(FATAL_ERROR "the captured sound differs from the maps'")
endif()
message("${report}")
# Passed: the memory dump at the field limit takes 16 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

# One run of the sound-map test disc and the check of its capture. Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<audio_wav_check>
#         [-DEMULATOR=<wine>] -DDISC=<disc .bin> -DWORKDIR=<folder>
#         -DFRAMES=<n> -DEXPECTED=<console lines> -P audio_disc_check.cmake
# The program, the checker and the disc are copied into a fresh
# WORKDIR/game; the program runs there headless without run-ahead, with the
# trace and --wav sound.wav, and must end with status 0 at field FRAMES.
# Its console lines must equal EXPECTED's; the start clocks of map 1 and the
# switch frame come from the trace for the checker.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
disc_run_folder("${PROGRAM}" "${CHECKER}")
disc_run_to_limit(run ${FRAMES} 120 ${program_name} --headless --runahead 0 --trace --wav sound.wav --frames ${FRAMES}
  disc.bin)
set(err "${run_err}")
set(command "${run_command}")
disc_run_console("${err}" "${EXPECTED}" "${command}")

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

disc_run_checked(check "${game}" 120 "the captured sound differs from the maps'"
  "${game}/${checker_name}" sound.wav ${clock1} ${switch} ${clock3})
message("${check_out}")
# Passed: the memory dump at the field limit takes 16 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

# One run of a video test disc and the check of its frames. Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<video_frame_check>
#         [-DEMULATOR=<wine>] -DDISC=<disc .bin> -DWORKDIR=<folder>
#         -DSCENE=<scene> -DDUMP=<n> -DFRAMES=<m> -DFIELDS=<field>|...
#         -P video_disc_check.cmake
# The program and the disc are copied into a fresh WORKDIR/game, so that the
# saves folder the dumps go to holds only this run's. The program runs there
# headless without run-ahead, dumping every DUMP-th field, and must end
# with status 0 at field FRAMES; then the checker compares the dumps of
# FIELDS with the scene's frames. Output goes through files, not pipes:
# helper processes that wine starts inherit the handles and would hold a
# pipe open after the run.
set(game "${WORKDIR}/game")
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${game}")
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
file(COPY "${PROGRAM}" "${CHECKER}" DESTINATION "${game}")
file(COPY_FILE "${DISC}" "${game}/disc.bin")

set(args --headless --runahead 0 --dump ${DUMP} --frames ${FRAMES} disc.bin)
execute_process(
  COMMAND ${EMULATOR} "${game}/${program_name}" ${args}
  WORKING_DIRECTORY "${game}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${WORKDIR}/stdout.txt"
  ERROR_FILE "${WORKDIR}/stderr.txt"
  TIMEOUT 120)
file(READ "${WORKDIR}/stderr.txt" err)
string(REPLACE "\r\n" "\n" err "${err}")
string(REPLACE ";" " " command "${program_name} ${args}")
if(NOT "${status}" STREQUAL "0")
  message("${command}: exit status ${status}, expected 0 (a failing check of the program ends it with its number)\n"
          "--- standard error:\n${err}---")
  message(FATAL_ERROR "the program did not run as expected")
endif()

file(MAKE_DIRECTORY "${game}/saves")  # for the checker's report when no dump was written
# The dumps' names: frame_ and the field number in six digits.
string(REPLACE "|" ";" fields "${FIELDS}")
set(dumps)
foreach(f ${fields})
  set(padded "00000${f}")
  string(LENGTH "${padded}" length)
  math(EXPR start "${length} - 6")
  string(SUBSTRING "${padded}" ${start} 6 padded)
  list(APPEND dumps frame_${padded}.bmp)
endforeach()
execute_process(
  COMMAND ${EMULATOR} "${game}/${checker_name}" ${SCENE} ${dumps}
  WORKING_DIRECTORY "${game}/saves"
  RESULT_VARIABLE check_status
  OUTPUT_FILE "${WORKDIR}/check.txt"
  ERROR_FILE "${WORKDIR}/check_stderr.txt"
  TIMEOUT 120)
file(READ "${WORKDIR}/check.txt" report)
file(READ "${WORKDIR}/check_stderr.txt" check_err)
string(REPLACE "\r\n" "\n" report "${report}${check_err}")
if(NOT "${check_status}" STREQUAL "0")
  message("${command}, then ${checker_name} ${SCENE}: status ${check_status}\n${report}"
          "--- standard error of the program:\n${err}---")
  message(FATAL_ERROR "the frames differ from the scene's")
endif()
message("${report}")
# Passed: the dumps and the memory dump take 20 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

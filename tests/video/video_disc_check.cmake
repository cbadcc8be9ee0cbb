# One run of a video test disc and the check of its frames. Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<video_frame_check>
#         [-DEMULATOR=<wine>] -DDISC=<disc .bin> -DWORKDIR=<folder>
#         -DSCENE=<scene> -DDUMP=<n> -DFRAMES=<m> -DFIELDS=<field>|...
#         -P video_disc_check.cmake
# The program and the disc are copied into a fresh WORKDIR/game, so that the
# saves folder the dumps go to holds only this run's. The program runs there
# headless without run-ahead, dumping every DUMP-th field, and must end
# with status 0 at field FRAMES; then the checker compares the dumps of
# FIELDS with the scene's frames.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
disc_run_folder("${PROGRAM}" "${CHECKER}")
disc_run_to_limit(run ${FRAMES} 120 ${program_name} --headless --runahead 0 --dump ${DUMP} --frames ${FRAMES} disc.bin)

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
disc_run_tool(check "${game}/saves" 120 "${game}/${checker_name}" ${SCENE} ${dumps})
if(NOT "${check_status}" STREQUAL "0")
  message("${run_command}, then ${checker_name} ${SCENE}: status ${check_status}\n${check_out}"
          "--- standard error of the program:\n${run_err}---")
  message(FATAL_ERROR "the frames differ from the scene's")
endif()
message("${check_out}")
# Passed: the dumps and the memory dump take 20 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

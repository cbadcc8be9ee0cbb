# One run of the real-time streaming test disc and the check of its
# capture. Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<audio_stream_check>
#         -DBUILDER=<audio_stream_disc> -DMODULE=<stream.mod> [-DEMULATOR=<wine>]
#         -DWORKDIR=<folder> -DFRAMES=<n> -DEXPECTED=<console lines>
#         -P audio_stream_check.cmake
# The tools and the module are copied into a fresh WORKDIR/game, where the
# builder writes disc.bin; the program runs there headless without
# run-ahead, with the level-3 trace and --wav sound.wav, and must end with
# status 0 at field FRAMES. Its console lines must equal EXPECTED's, and the
# checker reads the disc, the trace and the capture. Output goes through
# files, not pipes: helper processes that wine starts inherit the handles
# and would hold a pipe open after the run.
set(game "${WORKDIR}/game")
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${game}")
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
get_filename_component(builder_name "${BUILDER}" NAME)
file(COPY "${PROGRAM}" "${CHECKER}" "${BUILDER}" DESTINATION "${game}")
file(COPY_FILE "${MODULE}" "${game}/stream.mod")

# Runs a tool in the game folder, output into WORKDIR/<tag>.txt; a failure
# ends the test with what it wrote.
function(run_tool tag what)
  execute_process(
    COMMAND ${EMULATOR} ${ARGN}
    WORKING_DIRECTORY "${game}"
    RESULT_VARIABLE status
    OUTPUT_FILE "${WORKDIR}/${tag}.txt"
    ERROR_FILE "${WORKDIR}/${tag}_stderr.txt"
    TIMEOUT 120)
  file(READ "${WORKDIR}/${tag}.txt" out)
  file(READ "${WORKDIR}/${tag}_stderr.txt" err)
  string(REPLACE "\r\n" "\n" out "${out}${err}")
  if(NOT "${status}" STREQUAL "0")
    message("in ${game}: ${ARGN}: status ${status}\n${out}")
    message(FATAL_ERROR "${what}")
  endif()
  set(tool_output "${out}" PARENT_SCOPE)
endfunction()

run_tool(build "the disc was not built" "${game}/${builder_name}" stream.mod disc.bin)

set(args --headless --runahead 0 --trace3 --wav sound.wav --frames ${FRAMES} disc.bin)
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
string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${err}")
if(NOT "${status}" STREQUAL "0" OR NOT "${err}" MATCHES "\nreached ${FRAMES} fields, exiting\n$")
  message("in ${game}: ${command}: exit status ${status}, expected 0 at the field limit "
          "(a failing check of the disc's program ends it with its number)\n${lines}")
  message(FATAL_ERROR "the program did not run as expected")
endif()
string(REPLACE ";" "" console "${lines}")
string(REPLACE "[console] " "" console "${console}")
file(READ "${EXPECTED}" expected)
if(NOT console STREQUAL expected)
  message("in ${game}: ${command}\nconsole lines differ; expected:\n${expected}got:\n${console}")
  message(FATAL_ERROR "the console lines are not as expected")
endif()

run_tool(check "the captured sound differs from the stream's"
  "${game}/${checker_name}" disc.bin "${WORKDIR}/stderr.txt" sound.wav)
message("${tool_output}")
# Passed: the memory dump at the field limit takes 16 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

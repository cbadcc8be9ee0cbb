# What the end-to-end check scripts of the test discs share: a fresh game
# folder, and runs of the programs and checkers in it (also under wine).
# Output goes through files, not pipes: helper processes that wine starts
# inherit the handles and would hold a pipe open after the run. Included by
# the check scripts; EMULATOR and WORKDIR are theirs.

# disc_run_folder(<file>...): a fresh WORKDIR/game holding the files, and
# DISC as disc.bin when it is given; sets game.
macro(disc_run_folder)
  set(game "${WORKDIR}/game")
  file(REMOVE_RECURSE "${WORKDIR}")
  file(MAKE_DIRECTORY "${game}")
  file(COPY ${ARGN} DESTINATION "${game}")
  if(DEFINED DISC)
    file(COPY_FILE "${DISC}" "${game}/disc.bin")
  endif()
endmacro()

# disc_run_tool(<tag> <folder> <timeout> <command>...): runs the command in
# the folder, its output into WORKDIR/<tag>.txt and WORKDIR/<tag>_stderr.txt;
# sets <tag>_status, <tag>_err (standard error) and <tag>_out (both), with
# LF line ends.
function(disc_run_tool tag folder timeout)
  execute_process(
    COMMAND ${EMULATOR} ${ARGN}
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status
    OUTPUT_FILE "${WORKDIR}/${tag}.txt"
    ERROR_FILE "${WORKDIR}/${tag}_stderr.txt"
    TIMEOUT ${timeout})
  file(READ "${WORKDIR}/${tag}.txt" out)
  file(READ "${WORKDIR}/${tag}_stderr.txt" err)
  string(REPLACE "\r\n" "\n" out "${out}${err}")
  string(REPLACE "\r\n" "\n" err "${err}")
  set(${tag}_status "${status}" PARENT_SCOPE)
  set(${tag}_err "${err}" PARENT_SCOPE)
  set(${tag}_out "${out}" PARENT_SCOPE)
endfunction()

# disc_run_checked(<tag> <folder> <timeout> <what> <command>...): the same,
# and a status other than 0 ends the test with the command, its output and
# <what>.
function(disc_run_checked tag folder timeout what)
  disc_run_tool(${tag} "${folder}" ${timeout} ${ARGN})
  if(NOT "${${tag}_status}" STREQUAL "0")
    message("in ${folder}: ${ARGN}: status ${${tag}_status}\n${${tag}_out}")
    message(FATAL_ERROR "${what}")
  endif()
  set(${tag}_out "${${tag}_out}" PARENT_SCOPE)
endfunction()

# disc_run_to_limit(<tag> <frames> <timeout> <program name> <arg>...): runs
# the program in the game folder; it must end with status 0 at field
# <frames> ("reached <frames> fields, exiting"), else the test ends with its
# standard error (a failing check of a disc's program ends it with the
# check's number). Sets <tag>_err and <tag>_command.
function(disc_run_to_limit tag frames timeout program)
  string(REPLACE ";" " " command "${program} ${ARGN}")
  disc_run_tool(${tag} "${game}" ${timeout} "${game}/${program}" ${ARGN})
  if(NOT "${${tag}_status}" STREQUAL "0" OR NOT "${${tag}_err}" MATCHES "\nreached ${frames} fields, exiting\n$")
    message("in ${game}: ${command}: exit status ${${tag}_status}, expected 0 at the field limit "
            "(a failing check of the disc's program ends it with its number)\n"
            "--- standard error:\n${${tag}_err}---")
    message(FATAL_ERROR "the ${tag} run did not run as expected")
  endif()
  set(${tag}_err "${${tag}_err}" PARENT_SCOPE)
  set(${tag}_command "${command}" PARENT_SCOPE)
endfunction()

# disc_run_console(<standard error> <expected file> <command>): the
# "[console] " lines of the run must equal the file's lines, else the test
# ends with both.
function(disc_run_console err expected_file command)
  string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${err}")
  string(REPLACE ";" "" console "${lines}")
  string(REPLACE "[console] " "" console "${console}")
  file(READ "${expected_file}" expected)
  if(NOT console STREQUAL expected)
    message("in ${game}: ${command}\nconsole lines differ; expected:\n${expected}got:\n${console}")
    message(FATAL_ERROR "the console lines are not as expected")
  endif()
endfunction()

# disc_run_make_begin(): the start of a disc's make step, a fresh MADE as
# WORKDIR. The emulator runs only the builder (ffmpeg is the build
# machine's): EMULATOR is kept in emulator and cleared until
# disc_run_make_build.
macro(disc_run_make_begin)
  file(REMOVE_RECURSE "${MADE}")
  file(MAKE_DIRECTORY "${MADE}")
  set(WORKDIR "${MADE}")
  set(emulator "${EMULATOR}")
  set(EMULATOR "")
endmacro()

# disc_run_make_build(<what> <argument>...): copies BUILDER into MADE and
# runs it there with the arguments, under EMULATOR again; a failure ends the
# test with <what>. Prints the builder's output.
macro(disc_run_make_build what)
  get_filename_component(builder_name "${BUILDER}" NAME)
  file(COPY "${BUILDER}" DESTINATION "${MADE}")
  set(EMULATOR "${emulator}")
  disc_run_checked(build "${MADE}" 120 "${what}" "${MADE}/${builder_name}" ${ARGN})
  message("${build_out}")
endmacro()

# The program kept whole in a folder whose name holds characters beyond
# ASCII (folder_names_tests.cmake). Used as
#   cmake -DPROGRAM=<grundholt_hd> [-DEMULATOR=<wine>] -DWORKDIR=<folder>
#         -DFOLDER=<name> -DNVR_DISC=<the NVR program's .bin>
#         -DDEMO_DISC=<demo .bin> -DSETTINGS=<settings file name>
#         -P folder_names_check.cmake
# The program runs in WORKDIR/FOLDER/game, its discs lie in the folder
# FOLDER inside that one, and every disc is given by a path through FOLDER:
#  1. the NVR program writes its two files, which must appear in saves with
#     their texts, and no temporary file stays behind; the disc line names
#     the argument's disc. The second file's name holds the byte 0xE9: the
#     Windows program takes it in the system's code page (1252 under wine
#     with LANG=C.UTF-8), whose e-acute wine's Unix name holds in UTF-8, as
#     for a program without the UTF-8 manifest; natively the byte stays;
#  2. the next run reads both files back (its console says what it read)
#     and deletes them, and the host files must be gone;
#  3. the demo saves quick-save slot 1 at field 34, and the next run loads it
#     there: "SAVED SLOT 1", then "LOADED SLOT 1" with the saving run's
#     count, and the demo's run counter goes from 1 to 2 across the runs;
#  4. a run with its window (none can be made here, the run goes on) changes
#     run-ahead, which writes the settings file into saves, and the log
#     recomp.log is there too;
#  5. with no argument, disc= in grundholt.ini names the demo through FOLDER.
# Every step is checked and all failures are reported together.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(program_name "${PROGRAM}" NAME)
set(game "${WORKDIR}/${FOLDER}/game")
set(saves "${game}/saves")
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${game}/${FOLDER}")
file(COPY "${PROGRAM}" DESTINATION "${game}")
file(COPY_FILE "${NVR_DISC}" "${game}/${FOLDER}/nvr.bin")
file(COPY_FILE "${DEMO_DISC}" "${game}/${FOLDER}/demo.bin")

set(problems "")
set(outputs "")
# run(<tag> <status> <arg>...): the program in its folder with the args; a
# status other than <status> is a problem. Sets <tag>_err.
function(run tag status)
  disc_run_tool(${tag} "${game}" 120 "${game}/${program_name}" ${ARGN})
  set(out "${problems}")
  if(NOT "${${tag}_status}" STREQUAL "${status}")
    string(APPEND out "${tag}: exit status ${${tag}_status}, expected ${status}\n")
  endif()
  set(problems "${out}" PARENT_SCOPE)
  set(outputs "${outputs}--- standard error of the ${tag} run:\n${${tag}_err}" PARENT_SCOPE)
  set(${tag}_err "${${tag}_err}" PARENT_SCOPE)
endfunction()
# problem(<text>): adds a problem.
macro(problem text)
  string(APPEND problems "${text}\n")
endmacro()
# expect_console(<tag> <lines>): the run's "[console] " lines, joined with \n.
function(expect_console tag expected)
  string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${${tag}_err}")
  string(REPLACE ";" "" got "${lines}")
  string(REPLACE "[console] " "" got "${got}")
  string(REPLACE "\\n" "\n" expected "${expected}")
  if(NOT got STREQUAL expected)
    set(problems "${problems}${tag}: console lines\n${got}expected\n${expected}" PARENT_SCOPE)
  endif()
endfunction()
# expect_log(<tag> <text>): the run's standard error holds the text.
function(expect_log tag text)
  string(FIND "${${tag}_err}" "${text}" at)
  if(at LESS 0)
    set(problems "${problems}${tag}: no '${text}' in its standard error\n" PARENT_SCOPE)
  endif()
endfunction()
# expect_disc(<tag> <file>): the "disc image: " line ends with FOLDER/<file>
# ('\' read as '/').
function(expect_disc tag file)
  string(REGEX MATCH "\ndisc image: ([^\n]*)\n" line "\n${${tag}_err}")
  string(REPLACE "\\" "/" path "${CMAKE_MATCH_1}")
  set(tail "${FOLDER}/${file}")
  string(LENGTH "${path}" n)
  string(LENGTH "${tail}" m)
  set(ends "")
  if(n GREATER_EQUAL m)
    math(EXPR from "${n} - ${m}")
    string(SUBSTRING "${path}" ${from} ${m} ends)
  endif()
  if(NOT line OR NOT ends STREQUAL tail)
    set(problems "${problems}${tag}: disc image '${path}', expected one ending with '${tail}'\n" PARENT_SCOPE)
  endif()
endfunction()
# expect_file(<name in saves> <regex>) and expect_absent(<name in saves>).
function(expect_file name regex)
  if(NOT EXISTS "${saves}/${name}" OR IS_DIRECTORY "${saves}/${name}")
    set(problems "${problems}no saves/${name}\n" PARENT_SCOPE)
    return()
  endif()
  file(READ "${saves}/${name}" text)
  if(NOT text MATCHES "${regex}")
    set(problems "${problems}saves/${name} holds '${text}', not matching ${regex}\n" PARENT_SCOPE)
  endif()
endfunction()
function(expect_absent name)
  if(EXISTS "${saves}/${name}")
    set(problems "${problems}saves/${name} exists\n" PARENT_SCOPE)
  endif()
endfunction()

# 1 and 2: the NVR files, written, read back and deleted.
if(EMULATOR)
  string(ASCII 195 169 e_acute)  # U+00E9 in UTF-8
else()
  string(ASCII 233 e_acute)
endif()
run(nvr_write 0 --headless "${FOLDER}/nvr.bin")
expect_disc(nvr_write nvr.bin)
expect_console(nvr_write "nvr: none, written\\nnvr: none, written\\n")
expect_file(nvr_kept "^kept by the first run$")
expect_file(nvr_k${e_acute}pt "^kept under e-acute by the first run$")
expect_absent(tmp_nvr.bin)
run(nvr_read 0 --headless "${FOLDER}/nvr.bin")
expect_console(nvr_read
  "nvr: read kept by the first run\\nnvr: deleted\\nnvr: read kept under e-acute by the first run\\nnvr: deleted\\n")
expect_absent(nvr_kept)
expect_absent(nvr_k${e_acute}pt)

# 3: a quick save and its load in the next run.
run(save 0 --headless --script 34:Q "${FOLDER}/demo.bin")
expect_log(save "\nSAVED SLOT 1\n")
expect_log(save "[console] demo: run 1\n")
run(load 0 --headless --script 34:W "${FOLDER}/demo.bin")
expect_log(load "[console] demo: run 2\n")
expect_log(load "\nLOADED SLOT 1\n")
expect_log(load "[console] demo: cdi_grundholt runs as process 1, run 1\n")
expect_file(quicksave_01.state "^GRHT")

# 4: the settings file and the log.
run(settings 0 --turbo --frames 10 --script 5:A "${FOLDER}/demo.bin")
expect_log(settings "\nreached 10 fields, exiting\n")
expect_file(${SETTINGS} "\nrunahead=[0-3]\n")
expect_file(recomp.log "\nreached 10 fields, exiting\n")

# 5: disc= in grundholt.ini.
file(WRITE "${game}/grundholt.ini" "[paths]\ndisc=${FOLDER}/demo.bin\n")
run(ini 0 --headless --frames 3)
expect_disc(ini demo.bin)

if(problems)
  message("in ${game}:\n${outputs}---")
  message(FATAL_ERROR "kept in the folder '${FOLDER}', not as expected:\n${problems}")
endif()
file(REMOVE_RECURSE "${WORKDIR}")

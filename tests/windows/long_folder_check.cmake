# The HD program under wine in a program folder of UNITS UTF-16 units (its
# Windows path, "Z:" and all), of ASCII or CJK names: what it keeps in the
# saves folder works there as in a short folder. Used as
#   cmake -DPROGRAM=<grundholt_hd.exe> -DEMULATOR=<wine> -DWORKDIR=<folder>
#         -DDISC=<demo .bin> -DUNITS=<n> -DKIND=ascii|cjk -P long_folder_check.cmake
# wine cannot start a program whose current folder passes MAX_PATH: the
# runs start in WORKDIR and name the program by its full path. Two runs:
#  1. with its window (none can be made here, the run goes on) the program
#     steps run-ahead at field 5, which writes the settings file, and saves
#     quick-save slot 1 at field 34: "SAVED SLOT 1", and the demo writes its
#     NVR run counter ("demo: run 1");
#  2. the next run reads all three back: the demo counts "run 2" from its
#     NVR file, run-ahead steps on from the count the settings file holds,
#     and the slot loads at field 34: "LOADED SLOT 1".
# After each run the three files are there and nothing is left behind as a
# new or temporary file (".new", "tmp_nvr.bin", ".write_test"). Every step
# is checked and all failures are reported together.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
if(NOT WORKDIR MATCHES "^/[ -~]*$")
  message(FATAL_ERROR "WORKDIR '${WORKDIR}' must be an absolute path of ASCII characters")
endif()
get_filename_component(program_name "${PROGRAM}" NAME)
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(COPY_FILE "${DISC}" "${WORKDIR}/demo.bin")

# The folder: names below WORKDIR (at most 200 ASCII or 80 CJK characters
# each, every one a unit) until "Z:" and the path make UNITS units.
string(LENGTH "Z:${WORKDIR}" base_units)
math(EXPR left "${UNITS} - ${base_units}")
if(left LESS 2)
  message(FATAL_ERROR "WORKDIR takes ${base_units} units, too many for a folder of ${UNITS}")
endif()
if(KIND STREQUAL cjk)
  set(character "游")
  set(most 80)
else()
  set(character "a")
  set(most 200)
endif()
set(game "${WORKDIR}")
while(left GREATER 1)
  math(EXPR take "${left} - 1")
  if(take GREATER most)
    set(take ${most})
  endif()
  math(EXPR rest "${left} - ${take} - 1")
  if(rest EQUAL 1)
    math(EXPR take "${take} - 1")  # never a last unit that no name can take
  endif()
  string(REPEAT "${character}" ${take} name)
  string(APPEND game "/${name}")
  math(EXPR left "${left} - ${take} - 1")
endwhile()
file(MAKE_DIRECTORY "${game}")
file(COPY "${PROGRAM}" DESTINATION "${game}")
set(saves "${game}/saves")

set(problems "")
set(outputs "")
# run(<tag> <arg>...): the program by its full path, from WORKDIR; a status
# other than 0 is a problem. Sets <tag>_err.
function(run tag)
  disc_run_tool(${tag} "${WORKDIR}" 120 "${game}/${program_name}" ${ARGN})
  set(out "${problems}")
  if(NOT "${${tag}_status}" STREQUAL "0")
    string(APPEND out "${tag}: exit status ${${tag}_status}\n")
  endif()
  set(problems "${out}" PARENT_SCOPE)
  set(outputs "${outputs}--- standard error of the ${tag} run:\n${${tag}_err}" PARENT_SCOPE)
  set(${tag}_err "${${tag}_err}" PARENT_SCOPE)
endfunction()
# expect_log(<tag> <text>): the run's standard error holds the text.
function(expect_log tag text)
  string(FIND "${${tag}_err}" "${text}" at)
  if(at LESS 0)
    string(REPLACE "\n" "\\n" shown "${text}")
    set(problems "${problems}${tag}: no '${shown}' in its standard error\n" PARENT_SCOPE)
  endif()
endfunction()
# expect_kept(<tag>): the three files there, nothing left behind. Sets
# <tag>_runahead to the settings file's run-ahead count.
function(expect_kept tag)
  set(out "${problems}")
  foreach(name quicksave_01.state nvr_demo_runs settings_hd.ini)
    if(NOT EXISTS "${saves}/${name}")
      string(APPEND out "${tag}: no saves/${name}\n")
    endif()
  endforeach()
  foreach(name quicksave_01.state.new settings_hd.ini.new tmp_nvr.bin .write_test)
    if(EXISTS "${saves}/${name}")
      string(APPEND out "${tag}: saves/${name} left behind\n")
    endif()
  endforeach()
  set(count "")
  if(EXISTS "${saves}/settings_hd.ini")
    file(READ "${saves}/settings_hd.ini" settings)
    if(settings MATCHES "\nrunahead=([0-9])\n")
      set(count ${CMAKE_MATCH_1})
    endif()
  endif()
  set(problems "${out}" PARENT_SCOPE)
  set(${tag}_runahead "${count}" PARENT_SCOPE)
endfunction()

run(save --turbo --frames 40 --script 5:A,34:Q "${WORKDIR}/demo.bin")
expect_log(save "\nSAVED SLOT 1\n")
expect_log(save "[console] demo: run 1\n")
expect_kept(save)
run(load --turbo --frames 40 --script 5:A,34:W "${WORKDIR}/demo.bin")
expect_log(load "[console] demo: run 2\n")
expect_log(load "\nLOADED SLOT 1\n")
expect_kept(load)
if(save_runahead STREQUAL "" OR load_runahead STREQUAL "")
  string(APPEND problems "no run-ahead count in the settings file\n")
else()
  math(EXPR next "(${save_runahead} + 1) % 3")
  if(NOT load_runahead EQUAL next)
    string(APPEND problems "the second run stepped run-ahead to ${load_runahead}, not from the saved "
      "${save_runahead} to ${next}: the settings file was not read back\n")
  endif()
endif()

if(problems)
  message("in ${game}:\n${outputs}---")
  message(FATAL_ERROR "in a program folder of ${UNITS} units (${KIND}):\n${problems}")
endif()
file(REMOVE_RECURSE "${WORKDIR}")

# One end-to-end case of the quick-save slots (quick_save_runs.cmake). Used as
#   cmake -DMODE=<load|refused|kept|switches> -DSAVER=<program> -DLOADER=<program>
#         -DTOOL=<quick_save_damage> [-DEMULATOR=<wine>] -DDISC=<demo .bin>
#         -DWORKDIR=<folder> -DCONSOLE=<demo_console.txt> [-DKINDS=<kind>|...]
#         -P quick_save_check.cmake
# The programs, the tool and the disc are copied into a fresh WORKDIR/game;
# every run is headless and must end with the game's F$Exit(0).
#   load: SAVER saves slot 1 at field 34; the slot file begins with the
#     state header and ends with its checksum chunk (the CRC-32 checked
#     with Python's zlib where python3 is found); the tool applies each of
#     KINDS to it in turn (unsigned: the file less its checksum chunk);
#     LOADER loads it at field 34: "LOADED SLOT 1", its console shows its
#     own count and then the saver's, and its NVR files end equal to those
#     of the save.
#   refused: SAVER saves; for each kind the tool spoils a copy of the slot
#     file and LOADER loads it at field 45: "SLOT 1: NOT A SAVE FROM THIS GAME", its
#     console shows its own count throughout, its NVR file holds that count
#     and the slot file stays as it was. Kinds damaged_* are refused with
#     the log line that says the file is damaged; the loader's own checks
#     refuse ram_*, cpu_* and os9_* part way.
#   refused_reports: on the reports disc's program that calls 0x0B once a
#     tick, SAVER saves at field 20 and LOADER loads the slot at field 40
#     with a current process past the four slots: the load fails part way
#     and the run goes on, and the call's report is in the log once.
#   kept: for each kind, an old slot file that cannot be replaced; SAVER
#     saves at field 34 and loads at 36: "SAVED SLOT 1 (NOT WRITTEN TO
#     DISK)", "LOADED SLOT 1" (from memory), the old file unchanged. Kind
#     read_only runs the program as the user nobody (setpriv) when this
#     user writes into read-only folders anyway (root), natively; where it
#     cannot, it prints "SKIPPED: ".
#   switches: invincibility twice, run-ahead three times, the next slot and
#     sprite interpolation, each with its message; no settings file.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(saver "${SAVER}" NAME)
get_filename_component(loader "${LOADER}" NAME)
get_filename_component(tool "${TOOL}" NAME)
disc_run_folder("${SAVER}" "${LOADER}" "${TOOL}")
string(REPLACE "|" ";" kinds "${KINDS}")
set(saves "${game}/saves")
set(slot "${saves}/quicksave_01.state")
set(field 34)
# Refused loads come later, once the game module runs: a state that failed
# part way and stayed half loaded would mix the saved registers and kernel
# with other memory.
set(refused_field 45)

# The runs go through run_as when it is set (a command that changes the user).
set(run_as "")
# run(<tag> <program> <script>): a headless run that must end with F$Exit(0).
function(run tag program script)
  disc_run_tool(${tag} "${game}" 120 ${run_as} "${game}/${program}" --headless --script ${script} disc.bin)
  if(NOT "${${tag}_status}" STREQUAL "0" OR NOT "${${tag}_err}" MATCHES "\nF\\$Exit\\(0\\)\n")
    message("in ${game}: ${program} --headless --script ${script} disc.bin: status ${${tag}_status}\n"
            "--- standard error:\n${${tag}_err}---")
    message(FATAL_ERROR "the ${tag} run did not end with the game's F$Exit(0)")
  endif()
  set(${tag}_err "${${tag}_err}" PARENT_SCOPE)
endfunction()

# expect(<tag> <regex> <what>): the run's standard error must match.
function(expect tag regex what)
  if(NOT "${${tag}_err}" MATCHES "${regex}")
    message("--- standard error of the ${tag} run:\n${${tag}_err}---")
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

# console(<tag> <first count> <second count>): the run's console lines are
# the demo's with the two run counts.
function(console tag first second)
  file(READ "${CONSOLE}" expected)
  string(REPLACE "demo: run @RUN@" "demo: run ${first}" expected "${expected}")
  string(REPLACE "@RUN@" "${second}" expected "${expected}")
  string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${${tag}_err}")
  string(REPLACE ";" "" got "${lines}")
  string(REPLACE "[console] " "" got "${got}")
  if(NOT got STREQUAL expected)
    message("console lines of the ${tag} run; expected:\n${expected}got:\n${got}")
    message(FATAL_ERROR "the ${tag} run's console lines are not as expected")
  endif()
endfunction()

# nvr_files(<var>): the saves folder's NVR files, as "name=<sha256>" items.
function(nvr_files var)
  file(GLOB files RELATIVE "${saves}" "${saves}/nvr_*")
  list(SORT files)
  set(items "")
  foreach(f ${files})
    file(SHA256 "${saves}/${f}" hash)
    list(APPEND items "${f}=${hash}")
  endforeach()
  set(${var} "${items}" PARENT_SCOPE)
endfunction()

function(expect_file path text what)
  file(READ "${path}" got)
  if(NOT got STREQUAL text)
    message(FATAL_ERROR "${what}: '${path}' holds '${got}', expected '${text}'")
  endif()
endfunction()

if(MODE STREQUAL "load")
  run(save ${saver} ${field}:Q)
  expect(save "\nSAVED SLOT 1\n" "the saving run did not log SAVED SLOT 1")
  console(save 1 1)
  file(READ "${slot}" header LIMIT 12 HEX)
  if(NOT header STREQUAL "475248540100000001000000")
    message(FATAL_ERROR "the slot file begins with ${header}, not the header of a full state")
  endif()
  file(SIZE "${slot}" slot_size)
  math(EXPR check_at "${slot_size} - 12")
  file(READ "${slot}" check_chunk OFFSET ${check_at} LIMIT 8 HEX)
  if(NOT check_chunk STREQUAL "4352432004000000")
    message(FATAL_ERROR "the slot file ends with ${check_chunk}, not the checksum chunk's tag and length")
  endif()
  find_program(python3 python3)
  if(python3)
    string(CONCAT check "import sys, zlib\n" "b = open(sys.argv[1], 'rb').read()\n"
      "sys.exit(zlib.crc32(b[:-12]) != int.from_bytes(b[-4:], 'little'))\n")
    execute_process(COMMAND ${python3} -c "${check}" "${slot}" RESULT_VARIABLE crc_differs)
    if(NOT crc_differs EQUAL 0)
      message(FATAL_ERROR "the slot file's checksum is not zlib's CRC-32 of the bytes before its chunk")
    endif()
  endif()
  foreach(kind ${kinds})
    disc_run_checked(change "${game}" 60 "the tool could not make a ${kind} slot file"
      "${game}/${tool}" ${kind} "${slot}")
  endforeach()
  nvr_files(saved_nvr)
  run(load ${loader} ${field}:W)
  expect(load "\nLOADED SLOT 1\n" "the loading run did not log LOADED SLOT 1")
  console(load 2 1)
  nvr_files(loaded_nvr)
  if(NOT loaded_nvr STREQUAL saved_nvr)
    message(FATAL_ERROR "NVR files after the load: ${loaded_nvr}\nin the saved state: ${saved_nvr}")
  endif()
  expect_file("${saves}/nvr_demo_runs" "1" "the NVR file is not the saved state's")

elseif(MODE STREQUAL "refused")
  run(save ${saver} ${field}:Q)
  file(COPY_FILE "${slot}" "${WORKDIR}/good.state")
  foreach(kind ${kinds})
    file(COPY_FILE "${WORKDIR}/good.state" "${slot}")
    disc_run_checked(damage "${game}" 60 "the tool could not make a ${kind} slot file"
      "${game}/${tool}" ${kind} "${slot}")
    file(SHA256 "${slot}" spoiled)
    file(WRITE "${saves}/nvr_demo_runs" "1")
    run(load_${kind} ${loader} ${refused_field}:W)
    expect(load_${kind} "\nSLOT 1: NOT A SAVE FROM THIS GAME\n" "a ${kind} slot file did not give its message")
    if(kind MATCHES "^(ram|cpu|os9)_")
      expect(load_${kind} "failed part way" "the ${kind} load did not fail part way")
    elseif(kind MATCHES "^damaged_")
      expect(load_${kind} "\nquick-save slot 1: '[^'\n]*quicksave_01\\.state' is damaged: "
        "the ${kind} slot file was not refused as damaged")
    endif()
    console(load_${kind} 2 2)
    expect_file("${saves}/nvr_demo_runs" "2" "after a ${kind} slot file, the run's own NVR file")
    file(SHA256 "${slot}" after)
    if(NOT after STREQUAL spoiled)
      message(FATAL_ERROR "the ${kind} slot file changed")
    endif()
  endforeach()

elseif(MODE STREQUAL "refused_reports")
  disc_run_to_limit(save 30 120 ${saver} --headless --script 20:Q --frames 30 disc.bin)
  expect(save "\nSAVED SLOT 1\n" "the saving run did not log SAVED SLOT 1")
  disc_run_checked(damage "${game}" 60 "the tool could not damage the slot file"
    "${game}/${tool}" os9_current_7 "${slot}")
  disc_run_to_limit(load 60 120 ${loader} --headless --script 40:W --frames 60 disc.bin)
  expect(load "\nSLOT 1: NOT A SAVE FROM THIS GAME\n" "the damaged slot file did not give its message")
  expect(load "failed part way" "the load did not fail part way")
  string(REGEX MATCHALL "\nunimplemented OS-9 call \\$0b " reports "${load_err}")
  list(LENGTH reports count)
  if(NOT count EQUAL 1)
    message("--- standard error of the load run:\n${load_err}---")
    message(FATAL_ERROR "call 0x0B was reported ${count} times, not once")
  endif()

elseif(MODE STREQUAL "kept")
  foreach(kind ${kinds})
    file(REMOVE_RECURSE "${saves}")
    file(MAKE_DIRECTORY "${saves}")
    file(WRITE "${slot}" "old save\n")
    set(old "${slot}")
    if(kind STREQUAL "new_file_blocked")
      file(MAKE_DIRECTORY "${slot}.new")
    elseif(kind STREQUAL "slot_is_a_folder")
      file(REMOVE "${slot}")
      file(MAKE_DIRECTORY "${slot}")
      set(old "${slot}/inside")
      file(WRITE "${old}" "old save\n")
    elseif(kind STREQUAL "read_only")
      file(CHMOD "${saves}" PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
      execute_process(COMMAND ${CMAKE_COMMAND} -E touch "${saves}/probe" RESULT_VARIABLE touched
        OUTPUT_QUIET ERROR_QUIET)
      if(touched EQUAL 0)
        file(REMOVE "${saves}/probe")
        # An ordinary user cannot write into the folder: run as nobody, who
        # can read the game's folder but write nowhere in it.
        find_program(setpriv setpriv)
        if(EMULATOR OR NOT setpriv)
          file(CHMOD "${saves}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
          file(REMOVE_RECURSE "${WORKDIR}")
          message("SKIPPED: this user writes into read-only folders")
          return()
        endif()
        set(run_as ${setpriv} --reuid=65534 --regid=65534 --clear-groups)
      endif()
    endif()
    math(EXPR later "${field} + 2")
    run(kept_${kind} ${saver} "${field}:Q,${later}:W")
    if(kind STREQUAL "read_only")
      file(CHMOD "${saves}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
      set(run_as "")
    endif()
    expect(kept_${kind} "\nSAVED SLOT 1 \\(NOT WRITTEN TO DISK\\)\n" "a ${kind} save did not say NOT WRITTEN TO DISK")
    expect(kept_${kind} "\nLOADED SLOT 1\n" "after a ${kind} save the slot did not load from memory")
    expect_file("${old}" "old save\n" "a ${kind} save did not keep the old file")
    if(NOT kind STREQUAL "new_file_blocked" AND EXISTS "${slot}.new")
      message(FATAL_ERROR "a ${kind} save left ${slot}.new behind")
    endif()
  endforeach()

elseif(MODE STREQUAL "switches")
  run(switches ${saver} "${field}:I,35:I,36:A,37:A,38:A,39:N,40:M")
  string(REGEX MATCHALL "\n(INVINCIBILITY|RUN-AHEAD|SLOT|SPRITE)[^\n]*" got "${switches_err}")
  string(REPLACE "\n" "" got "${got}")
  set(expected "INVINCIBILITY ON" "INVINCIBILITY OFF" "RUN-AHEAD: 2 FRAMES" "RUN-AHEAD: OFF" "RUN-AHEAD: 1 FRAME"
    "SLOT 2 (EMPTY)")
  if(saver MATCHES "_hd")
    list(APPEND expected "SPRITE INTERPOLATION: OFF")
  else()
    list(APPEND expected "SPRITE INTERPOLATION IS IN THE HD VERSION")
  endif()
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "messages: ${got}\nexpected: ${expected}")
  endif()
  console(switches 1 1)
  file(GLOB settings "${saves}/settings*")
  if(settings)
    message(FATAL_ERROR "a headless run wrote ${settings}")
  endif()

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
file(REMOVE_RECURSE "${WORKDIR}")

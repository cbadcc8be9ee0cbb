# End-to-end runs with save states, shared by the native build and the
# Windows build (programs under wine):
#   state_run_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# Each case runs one program twice, headless, on the demo disc (which forks
# its logo child, takes alarms and signals, writes an NVR file and ends with
# F$Exit(0)), and compares lines of the two logs.
set(STATE_RUN_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(state_run_tests prefix hd standard emulator)
  get_property(demo_disc GLOBAL PROPERTY GH_DEMO_DISC)

  # state_run_case(<name> <program> <regex of compared lines> <min lines>
  #   A <arg>... B <arg>... [LAST <regex>])
  function(state_run_case name program lines min)
    cmake_parse_arguments(PARSE_ARGV 4 c "" "LAST" "A;B")
    string(REPLACE ";" "|" a "${c_A}")
    string(REPLACE ";" "|" b "${c_B}")
    set(defs -DPROGRAM=${program} -DEMULATOR=${emulator} -DDISC=${demo_disc}
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/state_work/${name} "-DARGS_A=${a}" "-DARGS_B=${b}"
             "-DLINES=${lines}" -DMIN_LINES=${min} -DSTATUS=0)
    if(DEFINED c_LAST)
      list(APPEND defs "-DLAST=${c_LAST}")
    endif()
    add_test(NAME ${prefix}.${name} COMMAND ${CMAKE_COMMAND} ${defs} -P ${STATE_RUN_TESTS_DIR}/state_run_compare.cmake)
    set_tests_properties(${prefix}.${name} PROPERTIES TIMEOUT 300)
  endfunction()

  # Run-ahead leaves the machine as the real fields left it: the hash of
  # every field is the same with 0 and 3 fields run ahead.
  state_run_case(hash_runahead_0_3.hd ${hd} "statehash " 20 A --statehash --runahead 0 B --statehash --runahead 3)
  state_run_case(hash_runahead_0_3.standard ${standard} "statehash " 20
    A --statehash --runahead 0 B --statehash --runahead 3)
  # The same run twice gives the same hashes (nothing depends on the host).
  state_run_case(hash_repeat.hd ${hd} "statehash " 20 A --statehash B --statehash)
  # Capturing and loading the state at every field changes nothing the game
  # does: the same console lines and the same exit, with and without
  # run-ahead.
  state_run_case(statetest_console.hd ${hd} "(\\[console\\] |F\\$Exit)" 5 A --runahead 0 B --statetest --runahead 0
    LAST "F\\$Exit\\(0\\)")
  state_run_case(statetest_runahead.hd ${hd} "(\\[console\\] |F\\$Exit)" 5 A --runahead 0 B --statetest --runahead 3
    LAST "F\\$Exit\\(0\\)")
  state_run_case(statetest_console.standard ${standard} "(\\[console\\] |F\\$Exit)" 5 A --runahead 0 B --statetest
    LAST "F\\$Exit\\(0\\)")
endfunction()

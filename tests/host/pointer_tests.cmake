# The pointer end to end, shared by the native build and the Windows build
# (where the programs run under wine):
#   pointer_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# The disc's boot module (programs/pointer.s) reads the pointer status once
# per field and writes "ptr <field>: <x>,<y> b1=<b> b2=<b>" whenever the
# position or the buttons change; both programs run it headless, driven by
# --script or --fuzz, and its console lines are compared with files
# derived from the input rules. Native and wine runs compare with the same
# files, so they agree with each other.
#
# When the reading of field n sees what: field n is run (the pointer moves
# by the input of the poll before), shown (presented field n), then the
# input poll builds host_input for field n + 1 from the script events and
# fuzz draws of field n, and only then is the program's line signal taken
# and the status read. So reading n reports
#   - the buttons of poll n (the script events covering n),
#   - the position moved by the polls 1 .. n-1: a movement of field n
#     first shows in reading n + 1.
# A button pressed in field 10 together with a move in field 10 thus shows
# as the button in reading 10 and the move in reading 11. The run ends
# when field FRAMES is shown, before its poll: the last reading is
# FRAMES - 1. Field 0 is the reading before the first field: 384,240, no
# buttons.
set(POINTER_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(pointer_tests prefix hd standard emulator)
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/pointer_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/pointer.mod cdi_loader ${POINTER_TESTS_DIR}/programs/pointer.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  gh_disc_image(${discs}/pointer.bin FILES CMDS/cdi_loader=${discs}/pointer.mod)
  add_custom_target(${prefix}_discs ALL DEPENDS ${discs}/pointer.bin)

  # pointer_case(<name> <frames> <EXPECTED|DIFFERENT_FROM> <file> [RUNS <n>]
  #   ARGS <arg>...): the run of both programs, <name>.hd and <name>.standard.
  function(pointer_case name frames compare file)
    cmake_parse_arguments(PARSE_ARGV 4 c "" "RUNS" "ARGS")
    string(REPLACE ";" "|" joined "${c_ARGS}")
    set(runs 1)
    if(c_RUNS)
      set(runs ${c_RUNS})
    endif()
    foreach(flavour hd standard)
      set(test ${prefix}.${name}.${flavour})
      add_test(NAME ${test} COMMAND ${CMAKE_COMMAND}
        -DPROGRAM=${${flavour}} -DEMULATOR=${emulator} -DDISC=${discs}/pointer.bin
        -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/pointer_work/${test} -DFRAMES=${frames}
        "-DARGS=${joined}" -DRUNS=${runs} -D${compare}=${POINTER_TESTS_DIR}/${file}
        -P ${POINTER_TESTS_DIR}/pointer_check.cmake)
      set_tests_properties(${test} PROPERTIES TIMEOUT 300)
    endforeach()
  endfunction()

  # ---- the script: readings 0 to 63 ----
  # Per field of the poll: D 3-46; button 1 8-10 and 52-57 (no duration: 6
  # fields); button 2 9-12 and 60 alone; R 15-19 and 29-32; L 17-18, 30-31
  # and 44-46; U 50-53 ("50U" without the first ':'). Where L and R overlap
  # the event later in the list replaces dx: L wins at 17-18, R at 30-31.
  # By the rule above, reading n holds
  #   y = 240 + 6 (n - 3) for n = 4 .. 42 (474 at 42); 480 at 43 is clamped
  #       to 479, which stays until the U moves show: 473 467 461 455 at 51-54;
  #   x = 390 396 390 384 390 at 16-20 (R R L L R), 396 402 408 414 at 30-33,
  #       408 402 396 at 45-47 (along the bottom edge);
  #   b1 at 8-10 and 52-57, b2 at 9-12 and 60 (both at 9-10).
  # Every reading from 4 to 43 moves; 44 is the first without a change (y held
  # at the edge, the L of field 44 not yet shown), then 45-47, 51-54, 58 (b1
  # up), 60 and 61 change: 51 lines.
  set(script "3:D:44,8:1:3,9:2:4,15:R:5,17:L:2,30:L:2,29:R:4,44:L:3,50U:4,52:1,60:2:1")
  pointer_case(script 64 EXPECTED pointer_script_console.txt ARGS --script ${script})
  # With three fields run ahead after every field, thrown away again: the
  # game's readings are the same.
  pointer_case(script_run_ahead 64 EXPECTED pointer_script_console.txt ARGS --runahead 3 --script ${script})

  # ---- random input, seed 7: readings 0 to 59, twice, the same lines ----
  # The generator from state 1 + 7 x 0x9E3779B1 = 0x538453D8; each draw
  # steps state = state x 1103515245 + 12345 and takes r = state >> 8:
  #   poll  1: state 91F3B331, r 91F3B3: r % 40 = 27, hold 29 polls (1-29);
  #            k = (r >> 6) % 9 = 0: dx -6, dy -6; r & C00 = 0: b1;
  #            (r >> 13) % 6 = 1167 % 6 = 3: no b2
  #   poll 30: state 6E426A16, r 6E426A: hold 4 (30-33), k 0: -6,-6, b1,
  #            882 % 6 = 0: b2
  #   poll 34: state D19E0F97, r D19E0F: hold 9 (34-42), k 7: 0,+6, no buttons
  #   poll 43: state CED6D584, r CED6D5: hold 15 (43-57), k 6: -6,+6, none
  #   poll 58: state 2E9F516D, r 2E9F51: hold 3 (58-60), k 5: +6,0, b2
  # So reading 1 shows b1 alone at 384,240; readings 2-34 step -6,-6 to
  # 186,42 with b2 from 30 and both buttons up at 34; 35-43 step down to
  # 186,96; 44-58 step -6,+6 to 96,186 with b2 at 58; 59 is 102,186 with b2.
  # Every reading changes: 60 lines. No edge is reached.
  pointer_case(fuzz 60 EXPECTED pointer_fuzz_console.txt RUNS 2 ARGS --fuzz 7)
  # Seed 8 starts at 0xF1BBCD89 and draws +6,-6 first: other lines.
  pointer_case(fuzz_other_seed 60 DIFFERENT_FROM pointer_fuzz_console.txt ARGS --fuzz 8)
endfunction()

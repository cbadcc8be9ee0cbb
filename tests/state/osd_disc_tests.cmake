# The on-screen message end to end, shared by the native build and the
# Windows build (where the programs and the checker run under wine):
#   osd_disc_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# The disc's boot module (programs/osd_picture.s) puts up a still picture of
# many colours and forks osd_child (programs/osd_child.s), which sleeps for
# about 200 fields inside the boot module's F$Wait; afterwards the boot
# module sleeps on. Save and load requests while the child runs answer with
# "SAVE STATES ARE AVAILABLE AFTER THE LOGO". Each case runs the program
# twice, headless, without run-ahead unless the case asks for it, dumping
# every field up to FRAMES: once plain and once with the script's requests.
# osd_frame_check then compares the two runs field by field: outside the
# message's box the frames must be equal, and on the fields where the
# message shows every box pixel is the text's colour exactly where the
# font's glyphs set it and the plain run's pixel with each channel divided
# by 4 everywhere else; on every other field the whole frames must be equal.
#
# When the message shows: field n ends with its presentation (the dump
# frame_n) and then the input poll, which takes the script's events of
# field n; a 'Q' (save) or 'W' (load) there sets its request bit, and the
# nested end of field, right after the poll, turns it into the message
# with its count of 150. The next presentation is field n + 1, the first
# one drawn with the message, and the count runs out with field n + 150.
# So a request at field 10 shows the message on fields 11 to 160; a second
# request at field 30 starts the 150 again from field 31, and the message
# shows on fields 11 to 180 without a gap.
#
# That all of these fields are presented by the nested run loop, inside the
# child's time, is checked as well: the scripted run also logs --statehash
# lines, which only the end of a field at run depth 1 writes, one
# "statehash <n>:" for field n (the hash comes before any run-ahead, so the
# field count is the presented count). There must be none from the field
# of the first request to the message's last field, and some after it
# (the child has ended and the boot module sleeps at run depth 1). The
# boot module forks in field 2, after "statehash 1:"; osd_child's 330
# ticks are 198 fields, so the child ends in field 200 and the next line
# is "statehash 201:".
set(OSD_DISC_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(osd_disc_tests prefix hd standard emulator)
  if(NOT TARGET osd_frame_check)
    add_executable(osd_frame_check ${OSD_DISC_TESTS_DIR}/osd_frame_check.cpp)
  endif()
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/osd_discs)
  file(MAKE_DIRECTORY ${discs})
  set(video_programs ${CMAKE_SOURCE_DIR}/tests/video/programs)
  gh_os9_program(${discs}/osd_picture.mod cdi_loader ${OSD_DISC_TESTS_DIR}/programs/osd_picture.s
    INCLUDE ${video_programs})
  gh_os9_program(${discs}/osd_child.mod osd_child ${OSD_DISC_TESTS_DIR}/programs/osd_child.s)
  gh_disc_image(${discs}/osd.bin FILES
    CMDS/cdi_loader=${discs}/osd_picture.mod
    CMDS/osd_child=${discs}/osd_child.mod)
  add_custom_target(${prefix}_discs ALL DEPENDS ${discs}/osd.bin)

  # osd_disc_case(<name> <script> <first field> <last field> [ARGS <arg>...]):
  # the message must show on the fields <first> to <last> and on no other;
  # ARGS go to both runs.
  set(message "SAVE STATES ARE AVAILABLE AFTER THE LOGO")
  set(frames 220)
  function(osd_disc_case name script first last)
    cmake_parse_arguments(PARSE_ARGV 4 c "" "" "ARGS")
    string(REPLACE ";" "|" joined "${c_ARGS}")
    foreach(flavour hd standard)
      set(test ${prefix}.${name}.${flavour})
      add_test(NAME ${test} COMMAND ${CMAKE_COMMAND}
        -DPROGRAM=${${flavour}} -DCHECKER=$<TARGET_FILE:osd_frame_check> -DEMULATOR=${emulator}
        -DDISC=${discs}/osd.bin -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/osd_work/${test}
        -DFRAMES=${frames} -DSCRIPT=${script} "-DMESSAGE=${message}" -DFIRST=${first} -DLAST=${last}
        "-DARGS=${joined}" -P ${OSD_DISC_TESTS_DIR}/osd_disc_check.cmake)
      set_tests_properties(${test} PROPERTIES TIMEOUT 600 COST 60)
    endforeach()
  endfunction()

  # A save request at field 10: fields 11 to 160, text from row 12.
  osd_disc_case(save 10:Q 11 160)
  # The load request at field 30 restarts the count: fields 11 to 180.
  osd_disc_case(save_then_load 10:Q,30:W 11 180)
  # Aspect mode 3 puts the text at row 44.
  osd_disc_case(aspect_3 10:Q 11 160 ARGS --aspect 3)
  # Run-ahead (the later --runahead wins) runs only at run depth 1, before
  # the fork and after the child: it presents no extra field and leaves
  # the count alone.
  osd_disc_case(save_run_ahead 10:Q 11 160 ARGS --runahead 2)
endfunction()

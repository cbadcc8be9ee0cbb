# Test discs for the video display, shared by the native build and the
# Windows build (where the programs and the checker run under wine):
#   video_disc_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# Each disc holds one 68000 program (programs/<scene>.s) as its boot module
# cdi_loader; the program builds its tables through the video driver and
# sleeps. Both programs run it headless with frame dumps, and
# video_frame_check compares the dumped fields with the frames it computes
# itself for that scene.
set(VIDEO_DISC_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(video_disc_tests prefix hd standard emulator)
  if(NOT TARGET video_frame_check)
    add_executable(video_frame_check ${VIDEO_DISC_TESTS_DIR}/frame_check.cpp)
  endif()
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/video_discs)
  file(MAKE_DIRECTORY ${discs})

  # video_disc_case(<scene> <dump every> <frames> <checked field>...): the
  # run dumps every <dump every>-th field and ends at field <frames>.
  set(all_discs)
  function(video_disc_case scene every frames)
    gh_os9_program(${discs}/${scene}.mod cdi_loader ${VIDEO_DISC_TESTS_DIR}/programs/${scene}.s)
    gh_disc_image(${discs}/${scene}.bin FILES CMDS/cdi_loader=${discs}/${scene}.mod)
    set(all_discs ${all_discs} ${discs}/${scene}.bin PARENT_SCOPE)
    string(REPLACE ";" "|" fields "${ARGN}")
    foreach(flavour hd standard)
      set(name ${prefix}.${scene}.${flavour})
      add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
        -DPROGRAM=${${flavour}} -DCHECKER=$<TARGET_FILE:video_frame_check> -DEMULATOR=${emulator}
        -DDISC=${discs}/${scene}.bin -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/video_work/${name}
        -DSCENE=${scene} -DDUMP=${every} -DFRAMES=${frames} "-DFIELDS=${fields}"
        -P ${VIDEO_DISC_TESTS_DIR}/video_disc_check.cmake)
      set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endforeach()
  endfunction()

  # Setup ends within the first field or two; the static scenes are checked
  # from field 10 on, the cursor on both sides of its blink edges (fields
  # 12 and 24), the line signal on both sides of its change (between fields
  # 10 and 11) and well away from it.
  video_disc_case(bands 10 30 10 20 30)
  video_disc_case(dyuv_rgb 10 30 10 30)
  video_disc_case(mix 10 30 10 30)
  video_disc_case(cursor 4 28 4 8 12 16 20 24 28)
  video_disc_case(signal 1 16 4 10 11 16)
  add_custom_target(${prefix}_video_discs ALL DEPENDS ${all_discs})
endfunction()

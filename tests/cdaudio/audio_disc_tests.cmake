# The sound-map test disc, shared by the native build and the Windows build
# (where the programs and the checker run under wine):
#   audio_disc_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# The disc's boot module (programs/sound_maps.s) creates, fills, plays,
# queues and releases sound maps through /ap and writes a console line at
# each step. Both programs run it headless without run-ahead, with the
# trace and a --wav capture; the console lines must equal
# audio_sound_maps_console.txt, and audio_wav_check compares the capture
# frame by frame with the sound it computes from the program's groups.
#
# When the sound starts: a sound map started by SM_Out at instruction count
# c begins at output frame c x 44,100 / 4,000,000, and the capture holds
# output frame k as its frame k (the mixer starts at frame 0, every field
# tick hands on all frames mixed up to its clock, and nothing runs ahead).
# c depends on every instruction the program and the kernel ran before, so
# the test reads it from the trace line "sm_decode id 1 cyc <c> ..." that
# the start writes, and the checker requires the first sound of the
# capture exactly there; the queued map must follow on the frame after map
# 1's last (the "SM switch to 2 at <frame>" line and the samples agree).
set(AUDIO_DISC_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(audio_disc_tests prefix hd standard emulator)
  if(NOT TARGET audio_wav_check)
    add_executable(audio_wav_check ${AUDIO_DISC_TESTS_DIR}/audio_wav_check.cpp)
  endif()
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/audio_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/sound_maps.mod cdi_loader ${AUDIO_DISC_TESTS_DIR}/programs/sound_maps.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  gh_disc_image(${discs}/sound_maps.bin FILES CMDS/cdi_loader=${discs}/sound_maps.mod)
  add_custom_target(${prefix}_audio_discs ALL DEPENDS ${discs}/sound_maps.bin)
  foreach(flavour hd standard)
    set(name ${prefix}.sound_maps.${flavour})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${${flavour}} -DCHECKER=$<TARGET_FILE:audio_wav_check> -DEMULATOR=${emulator}
      -DDISC=${discs}/sound_maps.bin -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/audio_work/${name}
      -DFRAMES=12 -DEXPECTED=${AUDIO_DISC_TESTS_DIR}/audio_sound_maps_console.txt
      -P ${AUDIO_DISC_TESTS_DIR}/audio_disc_check.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()

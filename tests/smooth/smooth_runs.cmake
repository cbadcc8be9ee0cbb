# Sprite interpolation end to end, shared by the native build and the
# Windows build (programs under wine):
#   smooth_run_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# Every run is on the demo disc, which runs no translated code: the title
# hook never fires, so the HD build's motion records stay empty, and what
# is seen is the switch and the chunk. smooth_run_check.cmake runs each case
# in a fresh folder.
set(SMOOTH_RUNS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(smooth_run_tests prefix hd standard emulator)
  get_property(demo_disc GLOBAL PROPERTY GH_DEMO_DISC)
  function(smooth_case name mode program)
    add_test(NAME ${prefix}.${name} COMMAND ${CMAKE_COMMAND}
      -DMODE=${mode} -DPROGRAM=${program} -DEMULATOR=${emulator} -DDISC=${demo_disc}
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/smooth_work/${name}
      -DCONSOLE=${CMAKE_SOURCE_DIR}/tests/host/demo_console.txt
      -P ${SMOOTH_RUNS_DIR}/smooth_run_check.cmake)
    set_tests_properties(${prefix}.${name} PROPERTIES TIMEOUT 300)
  endfunction()

  # F6 twice: "SPRITE INTERPOLATION: OFF" then "ON" in the HD build,
  # "SPRITE INTERPOLATION IS IN THE HD VERSION" twice in the standard build;
  # the game runs on as without the key.
  smooth_case(f6.hd f6 ${hd})
  smooth_case(f6.standard f6 ${standard})
  # The "MOTN" chunk of every field's state hash: the standard build's is
  # one u32 0 (FNV-1a 4b95f515), the HD build's the same records throughout.
  smooth_case(chunk.hd chunk ${hd})
  smooth_case(chunk.standard chunk ${standard})
  # F6 with a window writes the switch to the settings file, which the next
  # run reads, unless --smooth is given; the standard build writes nothing.
  # Natively only: the Windows programs would open their window.
  if(NOT emulator)
    smooth_case(f6_settings.hd f6_settings ${hd})
    smooth_case(f6_settings.standard f6_settings ${standard})
  endif()
endfunction()

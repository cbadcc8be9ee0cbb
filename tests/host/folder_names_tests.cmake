# The HD program in folders whose names hold characters beyond ASCII, shared
# by the native build and the Windows build (the program under wine, whose
# LANG=C.UTF-8 reads the Unix names as UTF-8; the program's manifest makes
# UTF-8 its code page):
#   folder_names_tests(<test name prefix> <grundholt_hd> <emulator or "">)
# The names: dashes and a euro-area letter of code page 1252 that Latin-1
# puts elsewhere, and letters that code page 1252 does not hold at all.
set(FOLDER_NAMES_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(folder_names_tests prefix hd emulator)
  get_property(demo_disc GLOBAL PROPERTY GH_DEMO_DISC)
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/folder_names_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/nvr_keep.mod cdi_loader ${FOLDER_NAMES_TESTS_DIR}/programs/nvr_keep.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  gh_disc_image(${discs}/nvr_keep.bin FILES CMDS/cdi_loader=${discs}/nvr_keep.mod)
  add_custom_target(${prefix}_discs ALL DEPENDS ${discs}/nvr_keep.bin gh_demo_disc)
  set(names dash "Grundholt – CD-i" latin "Šimon œuvre" cyrillic_chinese "Дмитрий 游戏")
  while(names)
    list(POP_FRONT names tag folder)
    add_test(NAME ${prefix}.${tag} COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=${hd} -DEMULATOR=${emulator} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/folder_names_work/${tag}
      "-DFOLDER=${folder}" -DNVR_DISC=${discs}/nvr_keep.bin -DDEMO_DISC=${demo_disc} -DSETTINGS=settings_hd.ini
      -P ${FOLDER_NAMES_TESTS_DIR}/folder_names_check.cmake)
    set_tests_properties(${prefix}.${tag} PROPERTIES TIMEOUT 600 ENVIRONMENT LANG=C.UTF-8)
  endwhile()
endfunction()

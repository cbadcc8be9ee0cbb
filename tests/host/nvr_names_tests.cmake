# The NVR names that Windows refuses, drops or takes as one in other letter
# case, each keeping a file of its own across three runs of the HD program
# (nvr_names_check.cmake), shared by the native build and the Windows build
# (the program under wine):
#   nvr_names_tests(<test name> <grundholt_hd> <emulator or "">)
set(NVR_NAMES_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(nvr_names_tests name hd emulator)
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/nvr_names_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/nvr_names.mod cdi_loader ${NVR_NAMES_TESTS_DIR}/programs/nvr_names.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  gh_disc_image(${discs}/nvr_names.bin FILES CMDS/cdi_loader=${discs}/nvr_names.mod)
  add_custom_target(${name}_disc ALL DEPENDS ${discs}/nvr_names.bin)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DPROGRAM=${hd} -DEMULATOR=${emulator}
    -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/nvr_names_work -DDISC=${discs}/nvr_names.bin
    -DCONSOLE=${NVR_NAMES_TESTS_DIR}/nvr_names_console.txt -P ${NVR_NAMES_TESTS_DIR}/nvr_names_check.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT LANG=C.UTF-8)
endfunction()

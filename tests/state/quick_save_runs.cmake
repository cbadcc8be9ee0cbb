# The quick-save slots end to end, shared by the native build and the
# Windows build (programs and the damage tool under wine):
#   quick_save_run_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# Every run is headless on the demo disc, whose boot module counts its runs
# in the NVR file demo_runs and prints the count twice: at its start
# ("demo: run N") and once the game module runs ("cdi_grundholt runs as
# process 1, run N"). A save at field 34 (after the logo child, before the
# game module starts) and a load in a later run at the same field therefore
# print the later run's count first and the saving run's count after the
# load. quick_save_check.cmake runs each case in a fresh folder.
set(QUICK_SAVE_RUNS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(quick_save_run_tests prefix hd standard emulator)
  get_property(demo_disc GLOBAL PROPERTY GH_DEMO_DISC)
  if(NOT TARGET quick_save_damage)
    add_executable(quick_save_damage ${QUICK_SAVE_RUNS_DIR}/quick_save_damage.cpp)
  endif()
  # The reports disc's program, calling 0x0B once a tick until the field
  # limit.
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/quick_save_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/keep_calling.mod cdi_loader ${QUICK_SAVE_RUNS_DIR}/programs/reports.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tests/os9/programs DEFSYM KEEP_CALLING=1)
  gh_disc_image(${discs}/keep_calling.bin FILES CMDS/cdi_loader=${discs}/keep_calling.mod)
  add_custom_target(${prefix}_discs ALL DEPENDS ${discs}/keep_calling.bin)

  # quick_save_case(<name> <mode> <saving program> <loading program> [DISC <image>] [KINDS <kind>...])
  function(quick_save_case name mode saver loader)
    cmake_parse_arguments(PARSE_ARGV 4 c "" "DISC" "KINDS")
    string(REPLACE ";" "|" kinds "${c_KINDS}")
    if(NOT c_DISC)
      set(c_DISC ${demo_disc})
    endif()
    add_test(NAME ${prefix}.${name} COMMAND ${CMAKE_COMMAND}
      -DMODE=${mode} -DSAVER=${saver} -DLOADER=${loader} -DTOOL=$<TARGET_FILE:quick_save_damage>
      -DEMULATOR=${emulator} -DDISC=${c_DISC} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/quick_save_work/${name}
      -DCONSOLE=${CMAKE_SOURCE_DIR}/tests/host/demo_console.txt "-DKINDS=${kinds}"
      -P ${QUICK_SAVE_RUNS_DIR}/quick_save_check.cmake)
    set_tests_properties(${prefix}.${name} PROPERTIES TIMEOUT 300 SKIP_REGULAR_EXPRESSION "SKIPPED: ")
  endfunction()

  # A slot saved by one run loads in the next: "LOADED SLOT 1", the saving
  # run's count, and its NVR files; either build's slot loads in the other.
  quick_save_case(save_load.hd load ${hd} ${hd})
  quick_save_case(save_load.standard load ${standard} ${standard})
  quick_save_case(save_load.hd_to_standard load ${hd} ${standard})
  quick_save_case(save_load.standard_to_hd load ${standard} ${hd})
  # A file without its checksum chunk, as builds before it wrote, loads.
  quick_save_case(save_load.unsigned.hd load ${hd} ${hd} KINDS unsigned)
  # Slot files that are no full state of this program: the message, and the
  # run goes on with its own machine (its own count) and files.
  # A "RAM " count below the saved high-water mark is refused like the
  # other states that fail part way, and so are flag bytes, a system byte,
  # a current process and two NVR files of one name that the machine never
  # makes (the files signed anew, so that the loader's own checks refuse
  # them).
  quick_save_case(refused.hd refused ${hd} ${hd}
    KINDS empty foreign truncated not_full ram_too_large ram_past_memory ram_none ram_one ram_below_mark
    cpu_flag cpu_system_byte os9_current_7 os9_current_free os9_nvr_twice)
  quick_save_case(refused.standard refused ${standard} ${standard} KINDS ram_too_large ram_below_mark)
  # Damaged files whose layout still holds: a bit flipped in each chunk and
  # in an NVR name, the checksum or its tag spoilt, bytes after it. The
  # checksum refuses them before anything of them loads.
  quick_save_case(damaged.hd refused ${hd} ${hd}
    KINDS damaged_cpu damaged_os9 damaged_cdfm damaged_aud damaged_vid damaged_fmv damaged_motn damaged_ram
    damaged_nvr_name damaged_check_value damaged_check_tag damaged_after_check)
  quick_save_case(damaged.standard refused ${standard} ${standard} KINDS damaged_nvr_name)
  # A load that fails part way in the "OS9 " chunk resets the kernel, but
  # an unimplemented call the game goes on making stays reported once.
  quick_save_case(refused.reports_once.hd refused_reports ${hd} ${hd} DISC ${discs}/keep_calling.bin)
  # Saves whose file cannot be written keep the old file, and the slot
  # loads from memory.
  quick_save_case(kept.hd kept ${hd} ${hd} KINDS new_file_blocked slot_is_a_folder)
  quick_save_case(kept.read_only.hd kept ${hd} ${hd} KINDS read_only)
  # The switches answer with their messages; headless, no settings file.
  quick_save_case(switches.hd switches ${hd} ${hd})
  quick_save_case(switches.standard switches ${standard} ${standard})
endfunction()

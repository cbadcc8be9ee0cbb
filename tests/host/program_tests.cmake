# End-to-end runs of the two programs, shared by the native build and the
# Windows build (where the programs run under wine):
#   program_tests(<test name prefix> <grundholt_hd> <grundholt> <emulator or "">)
# Every run is headless, in a folder of its own, on the demo disc (built
# with the programs) or on small discs built here: one whose boot module
# ends with a status, one without a boot module, loops, and one that keeps
# NVR files.
set(PROGRAM_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(program_tests prefix hd standard emulator)
  get_property(demo_disc GLOBAL PROPERTY GH_DEMO_DISC)
  get_property(demo_cue GLOBAL PROPERTY GH_DEMO_CUE)
  set(discs ${CMAKE_CURRENT_BINARY_DIR}/program_discs)
  file(MAKE_DIRECTORY ${discs})
  gh_os9_program(${discs}/exit_status.mod cdi_loader ${PROGRAM_TESTS_DIR}/programs/exit_status.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  gh_disc_image(${discs}/exit_status.bin FILES CMDS/cdi_loader=${discs}/exit_status.mod)
  gh_os9_program(${discs}/exit_status_wide.mod cdi_loader ${PROGRAM_TESTS_DIR}/programs/exit_status_wide.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  gh_disc_image(${discs}/exit_status_wide.bin FILES CMDS/cdi_loader=${discs}/exit_status_wide.mod)
  # The application identifier says cdi_loader, but no file has that name.
  gh_disc_image(${discs}/no_loader.bin FILES CMDS/cdi_other=${discs}/exit_status.mod)
  gh_os9_program(${discs}/nvr_keep.mod cdi_loader ${PROGRAM_TESTS_DIR}/programs/nvr_keep.s
    INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
  gh_disc_image(${discs}/nvr_keep.bin FILES CMDS/cdi_loader=${discs}/nvr_keep.mod)
  foreach(loop jump_loop jump_loop_alarm)
    gh_os9_program(${discs}/${loop}.mod cdi_loader ${PROGRAM_TESTS_DIR}/programs/${loop}.s
      INCLUDE ${CMAKE_SOURCE_DIR}/tools/demo)
    gh_disc_image(${discs}/${loop}.bin FILES CMDS/cdi_loader=${discs}/${loop}.mod)
  endforeach()
  add_custom_target(${prefix}_discs ALL DEPENDS ${discs}/exit_status.bin ${discs}/exit_status_wide.bin ${discs}/no_loader.bin
    ${discs}/jump_loop.bin ${discs}/jump_loop_alarm.bin ${discs}/nvr_keep.bin gh_demo_disc)

  # program_case(<name> [STANDARD] [TEMP_WORKDIR] [WINDOW] STATUS <n> [AT <folder>] [CWD <folder>]
  #   [PLACE <path>[=cue|=<file>]...] [FILES <path>=<text>...] [UTF16 <path>=<text>...] [ARGS <arg>...]
  #   [RUNS <n>] [DISC_IMAGE <regex>|NONE] [STDERR <regex>] [CONSOLE]
  #   [CONSOLE_RUN <n>] [EXPECT <path>=<regex>...] [EXPECT_NOT <path>=<regex>...]
  #   [ABSENT <path>...] [RAMDUMP <path>] [SIZES <path>=<bytes>...])
  # runs grundholt_hd (grundholt with STANDARD) with --headless and ARGS
  # (WINDOW: without --headless, so that the settings file is read and
  # written; no window can be made here, and the run goes on without one);
  # CONSOLE compares the console lines with the demo's (demo_console.txt).
  # TEMP_WORKDIR puts the case's folder into the temporary folder, so that
  # long names stay within the paths the Windows calls take.
  function(program_case name)
    cmake_parse_arguments(PARSE_ARGV 1 c "STANDARD;CONSOLE;TEMP_WORKDIR;WINDOW"
      "STATUS;AT;CWD;RUNS;DISC_IMAGE;STDERR;CONSOLE_RUN;RAMDUMP"
      "PLACE;FILES;UTF16;ARGS;EXPECT;EXPECT_NOT;ABSENT;SIZES")
    set(program ${hd})
    if(c_STANDARD)
      set(program ${standard})
    endif()
    set(defs -DPROGRAM=${program} -DEMULATOR=${emulator} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/program_work/${name}
             -DDISC=${demo_disc} -DCUE=${demo_cue} -DSTATUS=${c_STATUS})
    if(NOT c_WINDOW)
      list(PREPEND c_ARGS --headless)
    endif()
    foreach(key PLACE FILES UTF16 ARGS EXPECT EXPECT_NOT ABSENT SIZES)
      if(DEFINED c_${key})
        string(REPLACE ";" "|" joined "${c_${key}}")
        list(APPEND defs "-D${key}=${joined}")
      endif()
    endforeach()
    foreach(key AT CWD RUNS DISC_IMAGE STDERR CONSOLE_RUN RAMDUMP)
      if(DEFINED c_${key})
        list(APPEND defs "-D${key}=${c_${key}}")
      endif()
    endforeach()
    if(c_CONSOLE)
      list(APPEND defs -DCONSOLE=${PROGRAM_TESTS_DIR}/demo_console.txt)
    endif()
    if(c_TEMP_WORKDIR)
      string(MD5 tag "${CMAKE_CURRENT_BINARY_DIR}/${prefix}.${name}")
      string(SUBSTRING "${tag}" 0 8 tag)
      list(APPEND defs -DTEMP_WORKDIR=gh_${tag})
    endif()
    add_test(NAME ${prefix}.${name} COMMAND ${CMAKE_COMMAND} ${defs} -P ${PROGRAM_TESTS_DIR}/program_check.cmake)
    set_tests_properties(${prefix}.${name} PROPERTIES TIMEOUT 300)
  endfunction()

  # The program folder is p/a/b/c/game (parents c, b, a, p); "here" is a
  # current folder elsewhere (parents u, t, s, r).
  set(game p/a/b/c/game)
  set(here r/s/t/u/here)

  # ---- the demo disc: both programs give the same console lines and
  # status; the NVR counter goes on across runs; the log is the last run's ----
  program_case(demo_hd STATUS 0 RUNS 2 PLACE ${game}/disc/demo.bin ARGS disc/demo.bin
    DISC_IMAGE "disc/demo[.]bin" CONSOLE
    EXPECT "saves/nvr_demo_runs=^2$" "saves/recomp.log=^disc image: disc.demo[.]bin\\n.*F[$]Exit[(]0[)]\\n$"
    EXPECT_NOT "saves/recomp.log=run 1")
  program_case(demo_standard STANDARD STATUS 0 RUNS 2 PLACE ${game}/disc/demo.bin ARGS disc/demo.bin
    DISC_IMAGE "disc/demo[.]bin" CONSOLE EXPECT "saves/nvr_demo_runs=^2$")
  # A .cue sheet leads to its data file.
  program_case(demo_cue STATUS 0 PLACE ${game}/disc/grundholt_demo.bin ${game}/disc/grundholt_demo.cue=cue
    ARGS disc/grundholt_demo.cue DISC_IMAGE "disc/grundholt_demo[.]bin" CONSOLE)
  # A counter file left by an earlier run, and one that holds no number.
  program_case(demo_counter_kept STATUS 0 PLACE ${game}/disc/demo.bin ARGS disc/demo.bin
    FILES ${game}/saves/nvr_demo_runs=41 CONSOLE CONSOLE_RUN 42 EXPECT "saves/nvr_demo_runs=^42$")
  program_case(demo_counter_garbage STATUS 0 PLACE ${game}/disc/demo.bin ARGS disc/demo.bin
    FILES ${game}/saves/nvr_demo_runs=x7 CONSOLE CONSOLE_RUN 1)
  # NVR files that cannot be written (their temporary file's name taken
  # by a folder): the game runs on with them in memory, and the player is
  # told.
  program_case(demo_nvr_unwritten STATUS 0 PLACE ${game}/disc/demo.bin ARGS disc/demo.bin
    FILES ${game}/saves/tmp_nvr.bin/blocked=x CONSOLE
    EXPECT "saves/recomp.log=\\nGAME SAVE NOT WRITTEN TO DISK\\n" ABSENT saves/nvr_demo_runs saves/nvr_csd)
  if(NOT WIN32)
    # A counter file in other capitals made by hand beside the game's own
    # (on Windows they would be one file): the game's own is read and
    # written, the other left alone.
    program_case(demo_counter_other_capitals STATUS 0 PLACE ${game}/disc/demo.bin ARGS disc/demo.bin
      FILES ${game}/saves/nvr_DEMO_RUNS=7 ${game}/saves/nvr_demo_runs=41 CONSOLE CONSOLE_RUN 42
      EXPECT "saves/nvr_demo_runs=^42$" "saves/nvr_DEMO_RUNS=^7$")
  endif()

  # ---- exit statuses: F$Exit's low word; a fatal report ends with 1 ----
  program_case(exit_status STATUS 3 PLACE ${game}/disc/status.bin=${discs}/exit_status.bin
    ARGS disc/status.bin STDERR "\\n\\[console\\] status test: F[$]Exit with 0x00010003\\nF[$]Exit[(]65539[)]\\n$")
  if(NOT WIN32)
    # An 8-bit exit code: a status above 255 ends with 255, never with 0.
    program_case(exit_status_wide STATUS 255 PLACE ${game}/disc/wide.bin=${discs}/exit_status_wide.bin
      ARGS disc/wide.bin STDERR "\\nF[$]Exit[(]256[)]\\n$")
  endif()
  program_case(no_boot_module STATUS 1 PLACE ${game}/disc/other.bin=${discs}/no_loader.bin ARGS disc/other.bin
    DISC_IMAGE "disc/other[.]bin"
    STDERR "\\nFATAL: program module 'cdi_loader' not found on the disc [(]is this the right game[?][)]\\n  pc="
    RAMDUMP saves/ramdump.bin)

  # ---- a loop that only JMP (A0) closes still lets the fields and the
  # alarms come: the field limit ends it, and so does an alarm's signal
  # handler ----
  program_case(jump_loop_frames STATUS 0 PLACE ${game}/disc/loop.bin=${discs}/jump_loop.bin
    ARGS --frames 30 disc/loop.bin STDERR "\\n\\[console\\] jump loop: looping\\n(.*\\n)?reached 30 fields, exiting\\n$")
  program_case(jump_loop_alarm STATUS 9 PLACE ${game}/disc/loop.bin=${discs}/jump_loop_alarm.bin
    ARGS disc/loop.bin
    STDERR "\\n\\[console\\] jump loop: looping\\n\\[console\\] jump loop: the alarm's signal came\\nF[$]Exit[(]9[)]\\n$")

  # ---- the disc argument alone decides, and the last one counts ----
  program_case(not_found STATUS 1 DISC_IMAGE NONE
    STDERR "^FATAL: The Grundholt disc image was not found[.]\\n\\nRun the game again" ABSENT saves/ramdump.bin)
  program_case(argument_not_the_game STATUS 1 FILES ${game}/notes.bin=hello PLACE ${game}/data/demo.bin
    ARGS notes.bin DISC_IMAGE NONE STDERR "FATAL: The Grundholt disc image was not found")
  program_case(argument_missing STATUS 1 PLACE ${game}/data/demo.bin ARGS nosuch.bin DISC_IMAGE NONE
    STDERR "FATAL: The Grundholt disc image was not found")
  program_case(second_argument_wins STATUS 0 PLACE ${game}/disc/demo.bin ARGS nosuch.bin disc/demo.bin
    DISC_IMAGE "disc/demo[.]bin")
  program_case(second_argument_missing STATUS 1 PLACE ${game}/disc/demo.bin ARGS disc/demo.bin nosuch.bin
    DISC_IMAGE NONE)

  # ---- an option that needs a value but stands last ----
  program_case(dump_last STATUS 1 PLACE ${game}/data/demo.bin ARGS --dump DISC_IMAGE NONE
    STDERR "FATAL: The Grundholt disc image was not found")
  program_case(aspect_last STATUS 0 PLACE ${game}/data/demo.bin ARGS --aspect DISC_IMAGE ".*/game/data/demo[.]bin")

  # ---- the folder search: from the program's folder, then from the current
  # folder; each folder's rom and data before itself, then up to four parents ----
  program_case(search_rom_first STATUS 0 CWD ${here}
    PLACE ${game}/rom/one.bin ${game}/data/two.bin ${game}/three.bin ${here}/rom/four.bin
    DISC_IMAGE ".*/game/rom/one[.]bin")
  program_case(search_data_second STATUS 0 CWD ${here} PLACE ${game}/data/two.bin ${game}/three.bin
    DISC_IMAGE ".*/game/data/two[.]bin")
  program_case(search_folder_itself STATUS 0 CWD ${here} PLACE ${game}/three.bin p/a/b/c/rom/parent.bin
    DISC_IMAGE ".*/game/three[.]bin")
  program_case(search_not_a_disc_skipped STATUS 0 CWD ${here} FILES ${game}/rom/junk.bin=junk
    PLACE ${game}/data/two.bin DISC_IMAGE ".*/game/data/two[.]bin")
  program_case(search_parent STATUS 0 CWD ${here} PLACE p/a/b/c/rom/one.bin p/a/b/data/two.bin
    DISC_IMAGE ".*/game/[.][.]/rom/one[.]bin")
  program_case(search_fourth_parent STATUS 0 CWD ${here} PLACE p/data/four.bin ${here}/rom/here.bin
    DISC_IMAGE ".*/game/[.][.]/[.][.]/[.][.]/[.][.]/data/four[.]bin")
  program_case(search_program_folder_first STATUS 0 CWD ${here} PLACE p/a/b/c/data/up.bin ${here}/rom/here.bin
    DISC_IMAGE ".*/game/[.][.]/data/up[.]bin")
  program_case(search_current_folder STATUS 0 CWD ${here} PLACE ${here}/data/here.bin ${here}/itself.bin
    DISC_IMAGE "[.]/data/here[.]bin")
  program_case(search_current_rom_first STATUS 0 CWD ${here} PLACE ${here}/rom/a.bin ${here}/data/b.bin
    DISC_IMAGE "[.]/rom/a[.]bin")
  program_case(search_current_third_parent STATUS 0 CWD ${here} PLACE r/s/rom/up.bin
    DISC_IMAGE "[.]/[.][.]/[.][.]/[.][.]/rom/up[.]bin")
  # Five levels up is beyond the search from either folder.
  program_case(search_fifth_parent STATUS 1 CWD ${here} PLACE five.bin DISC_IMAGE NONE
    STDERR "FATAL: The Grundholt disc image was not found")

  # ---- disc= in grundholt.ini next to the program, before the search ----
  program_case(ini_entry STATUS 0 FILES "${game}/grundholt.ini=[paths]\\ndisc=../../../../keep/kept.bin\\n"
    PLACE p/keep/kept.bin ${game}/data/demo.bin DISC_IMAGE ".*/game/[.][.]/[.][.]/[.][.]/[.][.]/keep/kept[.]bin")
  program_case(ini_entry_not_found STATUS 0 FILES "${game}/grundholt.ini=disc=nowhere.bin\\n"
    PLACE ${game}/data/demo.bin DISC_IMAGE ".*/game/data/demo[.]bin"
    STDERR "^grundholt[.]ini: disc image '[^']*nowhere[.]bin' not found or not this game\\n")

  # ---- .cue sheets and grundholt.ini as Windows tools and earlier builds
  # wrote them: a line in the system's ANSI code page (1252 under wine with
  # LANG=C.UTF-8, whose byte 0x96 is the en dash of the image's UTF-8 name),
  # which the Windows programs convert and the native ones, whose names are
  # bytes, take as it is; a UTF-8 byte order mark at the start, skipped by
  # both. The images in p/keep lie where the folder search does not look ----
  set(dash_bin "Spiel – Grundholt.bin")
  set(dash_in_1252 "Spiel \\x96 Grundholt")
  # in_1252(<regex>): the case's outcome for a name in code page 1252, into
  # found_in_1252: the image found on Windows, none natively.
  function(in_1252 regex)
    if(WIN32)
      set(found_in_1252 STATUS 0 DISC_IMAGE "${regex}" PARENT_SCOPE)
    else()
      set(found_in_1252 STATUS 1 DISC_IMAGE NONE PARENT_SCOPE)
    endif()
  endfunction()
  in_1252("images/Spiel – Grundholt[.]bin")
  program_case(cue_code_page_1252 ${found_in_1252} PLACE "${game}/images/${dash_bin}"
    FILES "${game}/images/sheet.cue=FILE \"${dash_in_1252}.bin\" BINARY\\n  TRACK 01 MODE2/2352\\n"
    ARGS images/sheet.cue)
  program_case(cue_utf8 STATUS 0 PLACE "${game}/images/${dash_bin}"
    FILES "${game}/images/sheet.cue=FILE \"${dash_bin}\" BINARY\\n" ARGS images/sheet.cue
    DISC_IMAGE "images/Spiel – Grundholt[.]bin")
  program_case(cue_mark STATUS 0 PLACE ${game}/images/demo.bin
    FILES "${game}/images/sheet.cue=\\xEF\\xBB\\xBFFILE \"demo.bin\" BINARY\\n" ARGS images/sheet.cue
    DISC_IMAGE "images/demo[.]bin")
  in_1252(".*/game/[.][.]/[.][.]/[.][.]/[.][.]/keep/Spiel – Grundholt[.]bin")
  program_case(ini_code_page_1252 ${found_in_1252} PLACE "p/keep/${dash_bin}"
    FILES "${game}/grundholt.ini=[paths]\\ndisc=../../../../keep/${dash_in_1252}.bin\\n")
  # The entry on the first line, behind the mark.
  program_case(ini_mark STATUS 0 PLACE p/keep/kept.bin
    FILES "${game}/grundholt.ini=\\xEF\\xBB\\xBFdisc=../../../../keep/kept.bin\\n[video]\\n"
    DISC_IMAGE ".*/game/[.][.]/[.][.]/[.][.]/[.][.]/keep/kept[.]bin")
  # The other program: all of it at once, the entry naming a sheet.
  program_case(ini_cue_mark_code_page_1252_standard STANDARD ${found_in_1252} PLACE "p/keep/${dash_bin}"
    FILES "${game}/grundholt.ini=\\xEF\\xBB\\xBFdisc=../../../../keep/${dash_in_1252}.cue\\n"
          "p/keep/Spiel – Grundholt.cue=\\xEF\\xBB\\xBFFILE \"${dash_in_1252}.bin\" BINARY\\n")

  # Bytes of code page 1252 that happen to be UTF-8 (C9 96, U+0256): read
  # as UTF-8 they name no file, so the Windows programs read them in the
  # system's page too; natively they are the name of another file.
  in_1252("images/CAFÉ–X[.]bin")
  program_case(cue_code_page_1252_valid_utf8 ${found_in_1252} PLACE "${game}/images/CAFÉ–X.bin"
    FILES "${game}/images/sheet.cue=FILE \"CAF\\xC9\\x96X.bin\" BINARY\\n" ARGS images/sheet.cue)
  in_1252(".*/game/[.][.]/[.][.]/[.][.]/[.][.]/keep/CAFÉ–X[.]bin")
  program_case(ini_code_page_1252_valid_utf8 ${found_in_1252} PLACE "p/keep/CAFÉ–X.bin"
    FILES "${game}/grundholt.ini=[paths]\\ndisc=../../../../keep/CAF\\xC9\\x96X.bin\\n")
  # Notepad's "Unicode": a UTF-16 grundholt.ini naming a UTF-16 sheet.
  program_case(ini_cue_utf16 STATUS 0 PLACE "p/keep/${dash_bin}"
    UTF16 "${game}/grundholt.ini=[paths]\\ndisc=../../../../keep/Spiel – Grundholt.cue\\n"
          "p/keep/Spiel – Grundholt.cue=FILE \"${dash_bin}\" BINARY\\n"
    DISC_IMAGE ".*/game/[.][.]/[.][.]/[.][.]/[.][.]/keep/Spiel – Grundholt[.]bin")

  # ---- the settings file as Notepad before Windows 10 1903 saved it, with
  # the UTF-8 byte order mark: its first line is read, and the rewrite that
  # a change of run-ahead makes keeps it ----
  program_case(settings_mark WINDOW STATUS 0 PLACE ${game}/data/demo.bin
    FILES "${game}/saves/settings_hd.ini=\\xEF\\xBB\\xBFaspect=2\\nfilter=3\\n"
    ARGS --turbo --frames 10 --script 5:A EXPECT "saves/settings_hd.ini=^aspect=2\\nfilter=3\\n")

  # ---- a program folder of 596 bytes of UTF-8 in 226 UTF-16 units, from
  # the temporary folder: more than the 512 bytes that once held it, and
  # short enough in units that its files' paths stay within MAX_PATH. The
  # saves folder is kept beside the program: the NVR program's disc, found
  # there by the folder search from the program's folder, not from the
  # current one, keeps its two files, the second one's name holding the byte
  # 0xE9 (e-acute in code page 1252, whose UTF-8 wine's Unix name holds) ----
  string(REPEAT "Д" 30 cyrillic)
  string(REPEAT "游" 85 chinese)  # 255 bytes, the most a Linux name holds
  set(long "${cyrillic}/${chinese}/${chinese}/game")
  if(WIN32)
    set(e_acute "\\xC3\\xA9")
  else()
    set(e_acute "\\xE9")
  endif()
  program_case(long_folder_hd STATUS 0 TEMP_WORKDIR AT ${long} CWD here
    PLACE ${long}/data/nvr.bin=${discs}/nvr_keep.bin DISC_IMAGE ".*/game/data/nvr[.]bin"
    EXPECT "saves/nvr_kept=^kept by the first run$" "saves/nvr_k${e_acute}pt=^kept under e-acute by the first run$"
    "saves/recomp.log=nvr: none, written")
  program_case(long_folder_standard STANDARD STATUS 0 RUNS 2 TEMP_WORKDIR AT ${long} CWD here
    PLACE ${long}/data/nvr.bin=${discs}/nvr_keep.bin DISC_IMAGE ".*/game/data/nvr[.]bin"
    STDERR "\\[console\\] nvr: read kept by the first run\\n.*\\[console\\] nvr: read kept under e-acute by the first run\\n"
    EXPECT "saves/recomp.log=nvr: deleted" ABSENT saves/nvr_kept "saves/nvr_k${e_acute}pt")

  # ---- frame dumps and the field limit: every N-th presented field is a
  # 737,334-byte bitmap; at the limit the field is dumped, the memory dump
  # written and the program ends with 0 ----
  set(bmp 737334)
  program_case(frames_limit STATUS 0 PLACE ${game}/data/demo.bin ARGS --dump 1 --frames 3
    STDERR "\nreached 3 fields, exiting\n$" RAMDUMP saves/ramdump.bin
    SIZES saves/frame_000001.bmp=${bmp} saves/frame_000002.bmp=${bmp} saves/frame_000003.bmp=${bmp}
    ABSENT saves/frame_000004.bmp)
  # The dumps and the memory dump beside a program in the 596-byte folder
  # above (the dumps' paths take 619 bytes, 249 UTF-16 units).
  program_case(long_folder_dump_hd STATUS 0 TEMP_WORKDIR AT ${long} PLACE ${long}/data/demo.bin
    ARGS --dump 1 --frames 2 STDERR "\nreached 2 fields, exiting\n$" RAMDUMP saves/ramdump.bin
    SIZES saves/frame_000001.bmp=${bmp} saves/frame_000002.bmp=${bmp})
  program_case(dump_every_second STATUS 0 PLACE ${game}/data/demo.bin ARGS --dump 2 --frames 5
    SIZES saves/frame_000002.bmp=${bmp} saves/frame_000004.bmp=${bmp}
    ABSENT saves/frame_000001.bmp saves/frame_000003.bmp saves/frame_000005.bmp)
  # A negative limit never ends the run: the demo runs to its own end.
  program_case(frames_negative STATUS 0 PLACE ${game}/data/demo.bin ARGS --frames -1 CONSOLE
    ABSENT saves/ramdump.bin)
  if(NOT WIN32)
    # A saves folder whose dump paths do not fit a path buffer (1,023
    # bytes and the NUL): no dump is cut short, one line says so. The
    # program's folder takes 1,005 bytes, in names of up to 200, so that
    # the saves folder, the log and the disc's path still fit.
    set(at "${CMAKE_CURRENT_BINARY_DIR}/program_work/dump_path_too_long/${game}")
    string(LENGTH "${at}" n)
    math(EXPR total "1005 - ${n}")  # bytes to add, separators among them
    math(EXPR count "(${total} + 200) / 201")
    math(EXPR each "${total} / ${count} - 1")
    math(EXPR last "${total} - (${each} + 1) * (${count} - 1) - 1")
    string(REPEAT "d" ${each} name)
    string(REPEAT "/${name}" ${count} deep)
    string(REPEAT "d" ${last} name)
    string(REGEX REPLACE "/d+$" "/${name}" deep "${deep}")
    program_case(dump_path_too_long STATUS 0 AT ${game}${deep} PLACE ${game}${deep}/data/demo.bin
      ARGS --dump 1 --frames 2 STDERR "\nframe dumps skipped: the path of frame_000001[.]bmp does not fit\n"
      ABSENT saves/frame_000001.bmp saves/frame_000002.bmp)
  endif()

  # ---- a saves "folder" that is a file: the write test fails, the game runs
  # on without log file and keeps nothing ----
  program_case(saves_not_writable STATUS 0 RUNS 2 FILES "${game}/saves=not a folder" PLACE ${game}/data/demo.bin
    CONSOLE CONSOLE_RUN 1 EXPECT "saves=^not a folder$")
endfunction()

# One end-to-end run of a program (grundholt_hd or grundholt) in a folder of
# its own, laid out for the case. Used as
#   cmake -DPROGRAM=<program file> [-DEMULATOR=<wine>] -DWORKDIR=<folder>
#         [-DTEMP_WORKDIR=<name>] -DDISC=<demo .bin> -DCUE=<demo .cue>
#         [-DAT=<program folder>] [-DCWD=<current folder>]
#         [-DPLACE=<path>[=cue|=<source file>]|...] [-DFILES=<path>=<text>|...]
#         [-DUTF16=<path>=<text>|...]
#         [-DARGS=<arg>|...] [-DRUNS=<n>] -DSTATUS=<exit status>
#         [-DDISC_IMAGE=<regex>|NONE] [-DSTDERR=<regex>]
#         [-DCONSOLE=<file> [-DCONSOLE_RUN=<n>]]
#         [-DEXPECT=<path>=<regex>|...] [-DEXPECT_NOT=<path>=<regex>|...]
#         [-DABSENT=<path>|...] [-DRAMDUMP=<path>] [-DSIZES=<path>=<bytes>|...]
#         -P program_check.cmake
# TEMP_WORKDIR puts WORKDIR into the temporary folder under that name. The
# program is copied into WORKDIR/AT (default p/a/b/c/game), deep enough
# that its folder search never leaves WORKDIR, and runs in WORKDIR/CWD
# (default AT). PLACE and FILES paths are relative to WORKDIR: PLACE copies
# the demo disc (or its .cue sheet, or another file) there, FILES writes the
# text, UTF16 writes it in UTF-16 LE behind its mark, as Notepad saves
# "Unicode" (converted by iconv). In texts and regular expressions the two characters \n stand for a
# line end; in FILES and in paths \xHH stands for the byte HH. EXPECT, EXPECT_NOT,
# ABSENT, RAMDUMP and SIZES paths are relative to the program folder; SIZES
# names files that must exist with that many bytes.
#
# Each of the RUNS runs (default 1) must end with STATUS. The "disc image: "
# line's path, with '\' read as '/', must match DISC_IMAGE whole (NONE: no
# such line). The "[console] " lines must equal CONSOLE's lines with @RUN@
# replaced by the run's number (or by CONSOLE_RUN). STDERR is matched against
# the last run's standard error; output of Windows programs has CR LF line
# ends, taken as LF.
if(TEMP_WORKDIR)
  if(DEFINED ENV{TMPDIR})
    set(WORKDIR "$ENV{TMPDIR}/${TEMP_WORKDIR}")
  else()
    set(WORKDIR "/tmp/${TEMP_WORKDIR}")
  endif()
endif()
if(NOT AT)
  set(AT p/a/b/c/game)
endif()
if(NOT CWD)
  set(CWD ${AT})
endif()
if(NOT RUNS)
  set(RUNS 1)
endif()
string(REPLACE "|" ";" places "${PLACE}")
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" utf16_files "${UTF16}")
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" expects "${EXPECT}")
string(REPLACE "|" ";" expects_not "${EXPECT_NOT}")
string(REPLACE "|" ";" absents "${ABSENT}")
string(REPLACE "|" ";" sizes "${SIZES}")

# unescape(<variable>): \n and \xHH of the variable's text as the bytes
# they stand for.
function(unescape var)
  string(REPLACE "\\n" "\n" text "${${var}}")
  while(text MATCHES "\\\\x([0-9A-Fa-f][0-9A-Fa-f])")
    set(hex "${CMAKE_MATCH_1}")
    math(EXPR code "0x${hex}")
    string(ASCII ${code} byte)
    string(REPLACE "\\x${hex}" "${byte}" text "${text}")
  endwhile()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
foreach(list places files utf16_files expects absents)
  unescape(${list})
endforeach()

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}/${AT}" "${WORKDIR}/${CWD}")
get_filename_component(program_name "${PROGRAM}" NAME)
file(COPY "${PROGRAM}" DESTINATION "${WORKDIR}/${AT}")
foreach(p ${places})
  if(p MATCHES "^([^=]+)=(.*)$")
    set(target "${CMAKE_MATCH_1}")
    set(source "${CMAKE_MATCH_2}")
    if(source STREQUAL "cue")
      set(source "${CUE}")
    endif()
  else()
    set(target "${p}")
    set(source "${DISC}")
  endif()
  get_filename_component(dir "${WORKDIR}/${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${source}" "${WORKDIR}/${target}")
endforeach()
foreach(f ${files})
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${f}")
  file(WRITE "${WORKDIR}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
endforeach()
string(ASCII 239 187 191 utf8_mark)  # U+FEFF, which becomes the UTF-16 mark
foreach(f ${utf16_files})
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${f}")
  set(target "${WORKDIR}/${CMAKE_MATCH_1}")
  file(WRITE "${target}.utf8" "${utf8_mark}${CMAKE_MATCH_2}")
  execute_process(COMMAND iconv -f UTF-8 -t UTF-16LE INPUT_FILE "${target}.utf8" OUTPUT_FILE "${target}"
    RESULT_VARIABLE converted)
  file(REMOVE "${target}.utf8")
  if(NOT converted EQUAL 0)
    message(FATAL_ERROR "iconv cannot write ${target} in UTF-16")
  endif()
endforeach()

set(problems "")
set(run 0)
while(run LESS RUNS)
  math(EXPR run "${run} + 1")
  # Output goes through files, not pipes: helper processes that wine starts
  # inherit the handles and would hold a pipe open after the run.
  execute_process(
    COMMAND ${EMULATOR} "${WORKDIR}/${AT}/${program_name}" ${args}
    WORKING_DIRECTORY "${WORKDIR}/${CWD}"
    RESULT_VARIABLE status
    OUTPUT_FILE "${WORKDIR}/stdout_${run}.txt"
    ERROR_FILE "${WORKDIR}/stderr_${run}.txt"
    TIMEOUT 120)
  file(READ "${WORKDIR}/stderr_${run}.txt" err)
  string(REPLACE "\r\n" "\n" err "${err}")
  if(NOT "${status}" STREQUAL "${STATUS}")
    string(APPEND problems "run ${run}: exit status ${status}, expected ${STATUS}\n")
  endif()

  string(REGEX MATCH "\ndisc image: ([^\n]*)\n" disc_line "\n${err}")
  set(disc_path "${CMAKE_MATCH_1}")
  string(REPLACE "\\" "/" disc_path "${disc_path}")
  if(DISC_IMAGE STREQUAL "NONE")
    if(disc_line)
      string(APPEND problems "run ${run}: a disc image was taken: ${disc_path}\n")
    endif()
  elseif(DEFINED DISC_IMAGE)
    if(NOT disc_line OR NOT disc_path MATCHES "^${DISC_IMAGE}$")
      string(APPEND problems "run ${run}: disc image '${disc_path}', expected ${DISC_IMAGE}\n")
    endif()
  endif()

  if(DEFINED CONSOLE)
    file(READ "${CONSOLE}" expected)
    if(DEFINED CONSOLE_RUN)
      string(REPLACE "@RUN@" "${CONSOLE_RUN}" expected "${expected}")
    else()
      string(REPLACE "@RUN@" "${run}" expected "${expected}")
    endif()
    string(REGEX MATCHALL "\\[console\\] [^\n]*\n" lines "${err}")
    string(REPLACE ";" "" console "${lines}")
    string(REPLACE "[console] " "" console "${console}")
    if(NOT console STREQUAL expected)
      string(APPEND problems "run ${run}: console lines differ; expected:\n${expected}got:\n${console}")
    endif()
  endif()
endwhile()

if(DEFINED STDERR)
  string(REPLACE "\\n" "\n" regex "${STDERR}")
  if(NOT "${err}" MATCHES "${regex}")
    string(APPEND problems "standard error does not match: ${STDERR}\n")
  endif()
endif()
set(folder "${WORKDIR}/${AT}")
foreach(e ${expects})
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${e}")
  set(path "${CMAKE_MATCH_1}")
  string(REPLACE "\\n" "\n" regex "${CMAKE_MATCH_2}")
  if(NOT EXISTS "${folder}/${path}" OR IS_DIRECTORY "${folder}/${path}")
    string(APPEND problems "no file ${path}\n")
  else()
    file(READ "${folder}/${path}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    if(NOT text MATCHES "${regex}")
      string(APPEND problems "${path} does not match ${regex}:\n${text}\n")
    endif()
  endif()
endforeach()
foreach(e ${expects_not})
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${e}")
  set(path "${CMAKE_MATCH_1}")
  string(REPLACE "\\n" "\n" regex "${CMAKE_MATCH_2}")
  if(EXISTS "${folder}/${path}")
    file(READ "${folder}/${path}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    if(text MATCHES "${regex}")
      string(APPEND problems "${path} matches ${regex}\n")
    endif()
  endif()
endforeach()
foreach(a ${absents})
  if(EXISTS "${folder}/${a}")
    string(APPEND problems "${a} exists\n")
  endif()
endforeach()
foreach(s ${sizes})
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${s}")
  if(NOT EXISTS "${folder}/${CMAKE_MATCH_1}")
    string(APPEND problems "no ${CMAKE_MATCH_1}\n")
  else()
    file(SIZE "${folder}/${CMAKE_MATCH_1}" size)
    if(NOT size EQUAL CMAKE_MATCH_2)
      string(APPEND problems "${CMAKE_MATCH_1} has ${size} bytes, expected ${CMAKE_MATCH_2}\n")
    endif()
  endif()
endforeach()
if(RAMDUMP)
  if(NOT EXISTS "${folder}/${RAMDUMP}")
    string(APPEND problems "no ${RAMDUMP}\n")
  else()
    file(SIZE "${folder}/${RAMDUMP}" size)
    if(NOT size EQUAL 16777216)
      string(APPEND problems "${RAMDUMP} has ${size} bytes\n")
    endif()
  endif()
endif()

if(problems)
  string(REPLACE ";" " " command "${EMULATOR} ${AT}/${program_name} ${args}")
  message("in ${CWD}: ${command}\n${problems}--- standard error of the last run:\n${err}---")
  message(FATAL_ERROR "the program did not run as expected")
endif()
# Passed: the memory dumps are 16 MiB each, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

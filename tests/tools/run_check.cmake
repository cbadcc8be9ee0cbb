# Runs one program and checks how it ended. Used as
#   cmake -DRUNNER=<program> [-DEMULATOR=<program>] [-DARGS=<a|b|...>]
#         -DWORKDIR=<folder> -DSTATUS=<exit status>
#         [-DSTDOUT_IS=<text>] [-DSTDOUT=<regex>] [-DSTDERR=<regex>]
#         [-DRAMDUMP=1] -P run_check.cmake
# In STDOUT_IS, STDOUT and STDERR the two characters \n stand for a line end.
# RAMDUMP=1 expects the fatal report's 16 MiB memory dump in WORKDIR.
# Output of a Windows program under wine has CR LF line ends; they are taken
# as LF.
string(REPLACE "|" ";" args "${ARGS}")
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
# Output goes through files, not pipes: helper processes that wine starts
# inherit the handles and would hold a pipe open for seconds after the run.
execute_process(
  COMMAND ${EMULATOR} ${RUNNER} ${args}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${WORKDIR}/stdout.txt"
  ERROR_FILE "${WORKDIR}/stderr.txt"
  TIMEOUT 120)
file(READ "${WORKDIR}/stdout.txt" out)
file(READ "${WORKDIR}/stderr.txt" err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")

set(problems "")
if(NOT "${status}" STREQUAL "${STATUS}")
  string(APPEND problems "exit status ${status}, expected ${STATUS}\n")
endif()
if(DEFINED STDOUT_IS)
  string(REPLACE "\\n" "\n" expected "${STDOUT_IS}")
  if(NOT "${out}" STREQUAL "${expected}")
    string(APPEND problems "standard output differs; expected:\n${expected}\n")
  endif()
endif()
if(DEFINED STDOUT)
  string(REPLACE "\\n" "\n" regex "${STDOUT}")
  if(NOT "${out}" MATCHES "${regex}")
    string(APPEND problems "standard output does not match: ${STDOUT}\n")
  endif()
endif()
if(DEFINED STDERR)
  string(REPLACE "\\n" "\n" regex "${STDERR}")
  if(NOT "${err}" MATCHES "${regex}")
    string(APPEND problems "standard error does not match: ${STDERR}\n")
  endif()
endif()
if(RAMDUMP)
  set(dump "${WORKDIR}/ramdump.bin")
  if(NOT EXISTS "${dump}")
    string(APPEND problems "no ramdump.bin\n")
  else()
    file(SIZE "${dump}" size)
    if(NOT size EQUAL 16777216)
      string(APPEND problems "ramdump.bin has ${size} bytes\n")
    endif()
  endif()
endif()
file(REMOVE "${WORKDIR}/ramdump.bin")

if(problems)
  string(REPLACE ";" " " command "${EMULATOR} ${RUNNER} ${args}")
  message("${command}\n${problems}--- standard output:\n${out}--- standard error:\n${err}---")
  message(FATAL_ERROR "the run did not end as expected")
endif()

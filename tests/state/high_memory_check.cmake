# The high-memory disc end to end (high_memory_runs.cmake). Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> [-DEMULATOR=<wine>]
#         -DBUILDER=<high_memory_disc> -DMODULE=<high_memory.mod>
#         -DSTREAM=<program stream> -DWORKDIR=<folder> -DFRAMES=<n>
#         -DAHEAD=<n>|... -P high_memory_check.cmake
# Builds the disc in WORKDIR/made from the module and the stream, then runs
# the program headless to field FRAMES once per run-ahead setting in AHEAD,
# each in a fresh WORKDIR/ahead_<n>/game. Each run must reach the field
# limit with the records line on its console, and the 68000 memory it dumps
# there (saves/ramdump.bin) must equal, byte for byte, that of the first
# setting: the fields run ahead leave nothing behind, not even above the
# heap's high-water mark, where the disc's program keeps its play records.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
set(root "${WORKDIR}")
set(MADE "${root}/made")
disc_run_make_begin()
file(COPY_FILE "${MODULE}" "${MADE}/high_memory.mod")
file(COPY_FILE "${STREAM}" "${MADE}/stream.mpg")
disc_run_make_build("the disc was not built" high_memory.mod stream.mpg disc.bin)

# The play control block's record count, from the dump (big-endian at
# 0xC00004).
function(dumped_records dump out)
  file(READ "${dump}" hex OFFSET 12582916 LIMIT 4 HEX)
  math(EXPR count "0x${hex}")
  set(${out} ${count} PARENT_SCOPE)
endfunction()

get_filename_component(program_name "${PROGRAM}" NAME)
set(DISC "${MADE}/disc.bin")
string(REPLACE "|" ";" settings "${AHEAD}")
set(problems "")
foreach(ahead ${settings})
  set(WORKDIR "${root}/ahead_${ahead}")
  disc_run_folder("${PROGRAM}")
  disc_run_to_limit(run ${FRAMES} 240 ${program_name} --headless --runahead ${ahead} --frames ${FRAMES} disc.bin)
  if(NOT run_err MATCHES "\\[console\\] high memory: records [0-9]+\n")
    message(FATAL_ERROR "run-ahead ${ahead}: the records line is missing:\n${run_err}")
  endif()
  set(dump "${game}/saves/ramdump.bin")
  if(NOT EXISTS "${dump}")
    message(FATAL_ERROR "run-ahead ${ahead}: no memory dump at the field limit")
  endif()
  file(SHA256 "${dump}" hash)
  dumped_records("${dump}" records)
  message("run-ahead ${ahead}: memory ${hash}, records left ${records}")
  if(NOT DEFINED first_hash)
    set(first_hash ${hash})
    set(first_ahead ${ahead})
    set(first_dump "${dump}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${first_dump}" "${dump}" RESULT_VARIABLE differ)
    if(differ)
      string(APPEND problems "the memory at field ${FRAMES} differs between run-ahead ${first_ahead} and ${ahead}\n")
    endif()
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
file(REMOVE_RECURSE "${root}")

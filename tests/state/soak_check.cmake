# The steps of the soak disc (soak_tests.cmake and tools/soak/run_soak.sh).
#   cmake -DSTEP=make [-DFFMPEG=<ffmpeg>] -DBUILDER=<soak_disc> -DMODULE=<soak.mod>
#         -DCHILD=<soak_child.mod> [-DEMULATOR=<wine>] -DMADE=<folder> -P soak_check.cmake
# writes MADE/disc.bin, with a short MPEG program stream of ffmpeg's in its
# real-time file when ffmpeg is given; and
#   cmake -DSTEP=run -DPROGRAM=<grundholt_hd or grundholt> -DMADE=<folder> -DSEED=<n>
#         [-DSKIP=<groups>] -DFRAMES=<n> [-DSCRIPT=<script>] [-DARGS=<a>|<b>...]
#         [-DEMULATOR=<wine>] -DWORKDIR=<folder> -P soak_check.cmake
# runs the program headless with --statetest and the program's own run-ahead
# for FRAMES fields on the disc, seeded through the NVR file soak_seed, with
# the quick saves and loads of SCRIPT. It fails with one line beginning
# "soak failure: " that names the first thing found wrong: a status other
# than 0 or no end at the field limit (a hang ends at the time-out), a
# fatal report or a failed restore, a sanitizer report, a save or load that
# failed, or no soak line after the last load.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)

if(STEP STREQUAL "make")
  disc_run_make_begin()
  set(stream "")
  if(FFMPEG)
    # One second of small pictures and sound: enough MPEG sectors for the
    # decoders to start, few enough to leave room for every other kind.
    disc_run_checked(encode "${MADE}" 120 "ffmpeg could not make the stream"
      ${FFMPEG} -hide_banner -loglevel error -y
      -f lavfi -i testsrc=size=96x64:rate=25:duration=1
      -f lavfi -i sine=frequency=330:sample_rate=44100:duration=1
      -c:v mpeg1video -b:v 150k -g 6 -bf 1 -c:a mp2 -b:a 64k -ac 2
      -f mpeg -packetsize 2324 stream.mpg)
    set(stream stream.mpg)
  endif()
  file(COPY_FILE "${MODULE}" "${MADE}/soak.mod")
  file(COPY_FILE "${CHILD}" "${MADE}/soak_child.mod")
  disc_run_make_build("the soak disc was not built" soak.mod soak_child.mod disc.bin ${stream})
  return()
endif()

if(NOT STEP STREQUAL "run")
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()

function(soak_fail what)
  message("--- standard error of the run (last lines):\n${tail}---")
  message(FATAL_ERROR "soak failure: ${what} (seed ${SEED}, skip ${skip})")
endfunction()

set(skip 0)
if(DEFINED SKIP)
  set(skip ${SKIP})
endif()
get_filename_component(program_name "${PROGRAM}" NAME)
set(DISC "${MADE}/disc.bin")
disc_run_folder("${PROGRAM}")
file(MAKE_DIRECTORY "${game}/saves")
file(WRITE "${game}/saves/nvr_soak_seed" "${SEED} ${skip}")
set(args --headless --statetest --frames ${FRAMES})
if(SCRIPT)
  list(APPEND args --script ${SCRIPT})
endif()
if(ARGS)
  string(REPLACE "|" ";" extra "${ARGS}")
  list(APPEND args ${extra})
endif()
disc_run_tool(run "${game}" 600 "${game}/${program_name}" ${args} disc.bin)
set(err "${run_err}")
string(LENGTH "${err}" length)
set(tail "${err}")
if(length GREATER 6000)
  math(EXPR from "${length} - 6000")
  string(SUBSTRING "${err}" ${from} -1 tail)
endif()

# The first report of each kind, in the order they would have stopped the run.
foreach(pattern "ERROR: AddressSanitizer[^\n]*" "ERROR: LeakSanitizer[^\n]*" "runtime error:[^\n]*"
                "FATAL: [^\n]*" "[^\n]*restore failed[^\n]*" "[^\n]*restoring the machine state failed[^\n]*")
  string(REGEX MATCH "${pattern}" found "${err}")
  if(found)
    soak_fail("${found}")
  endif()
endforeach()
if(NOT "${run_status}" STREQUAL "0")
  soak_fail("exit status ${run_status}")
endif()
if(NOT err MATCHES "\nreached ${FRAMES} fields, exiting\n$")
  soak_fail("the run did not end at the field limit")
endif()
if(NOT err MATCHES "\\[console\\] soak: seed ${SEED} skip ${skip}\n")
  soak_fail("the program did not start with its seed")
endif()
foreach(message "NOT A SAVE FROM THIS GAME" "failed part way" "CANNOT SAVE HERE")
  string(REGEX MATCH "[^\n]*${message}[^\n]*" found "${err}")
  if(found)
    soak_fail("${found}")
  endif()
endforeach()
if(SCRIPT)
  # Saves refused while the child runs are retried by the script's later
  # requests; at least one load must have taken a soaked state, and the
  # program must go on after the last one.
  if(NOT err MATCHES "\nLOADED SLOT 1\n")
    soak_fail("no quick save was loaded")
  endif()
  string(FIND "${err}" "\nLOADED SLOT 1\n" last_load REVERSE)
  string(SUBSTRING "${err}" ${last_load} -1 after)
  if(NOT after MATCHES "\\[console\\] soak: batch ")
    soak_fail("no soak line after the last quick load")
  endif()
endif()
string(REGEX MATCHALL "\\[console\\] soak: batch [^\n]*" batches "${err}")
list(LENGTH batches count)
string(REGEX MATCHALL "\nLOADED SLOT 1\n" loads "${err}")
list(LENGTH loads load_count)
message("seed ${SEED}: ${FRAMES} fields, ${count} soak lines, ${load_count} quick loads")
file(REMOVE_RECURSE "${WORKDIR}")

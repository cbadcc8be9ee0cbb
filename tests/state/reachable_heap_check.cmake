# One run of the heap disc (reachable_heap_runs.cmake). Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> [-DEMULATOR=<wine>]
#         -DDISC=<heap disc .bin> -DWORKDIR=<folder> -DFRAMES=<n>
#         [-DARGS=<arg>|...] -P reachable_heap_check.cmake
# The program and the disc are copied into a fresh WORKDIR/game; the run is
# headless with the ARGS and must end with status 0 at field FRAMES (a
# state that does not load ends it with the fatal report and status 1, a
# failed check of the disc's program with the check's number).
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(program_name "${PROGRAM}" NAME)
disc_run_folder("${PROGRAM}")
string(REPLACE "|" ";" args "${ARGS}")
disc_run_to_limit(run ${FRAMES} 240 ${program_name} --headless ${args} --frames ${FRAMES} disc.bin)
file(REMOVE_RECURSE "${WORKDIR}")

# One run of the shared-CD-path test disc. Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> [-DEMULATOR=<wine>]
#         -DDISC=<disc .bin> -DWORKDIR=<folder> -DFRAMES=<n>
#         -DARGS=<options, '|' between them> -DEXPECTED=<console lines>
#         -P reachable_cd_check.cmake
# The program and the disc are copied into a fresh WORKDIR/game; the program
# runs there headless with the options and must end with status 0 at field
# FRAMES (a failed restore or a failed check of the disc's program ends it
# sooner, with another status); its console lines must equal EXPECTED's.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(program_name "${PROGRAM}" NAME)
string(REPLACE "|" ";" args "${ARGS}")
disc_run_folder("${PROGRAM}")
disc_run_to_limit(run ${FRAMES} 120 ${program_name} --headless ${args} --frames ${FRAMES} disc.bin)
disc_run_console("${run_err}" "${EXPECTED}" "${run_command}")
# Passed: the memory dump at the field limit takes 16 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

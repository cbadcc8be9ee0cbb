# One run of the real-time streaming test disc and the check of its
# capture. Used as
#   cmake -DPROGRAM=<grundholt_hd or grundholt> -DCHECKER=<audio_stream_check>
#         -DBUILDER=<audio_stream_disc> -DMODULE=<stream.mod> [-DEMULATOR=<wine>]
#         -DWORKDIR=<folder> -DFRAMES=<n> -DEXPECTED=<console lines>
#         -P audio_stream_check.cmake
# The tools and the module are copied into a fresh WORKDIR/game, where the
# builder writes disc.bin; the program runs there headless without
# run-ahead, with the level-3 trace and --wav sound.wav, and must end with
# status 0 at field FRAMES. Its console lines must equal EXPECTED's, and the
# checker reads the disc, the trace and the capture.
include(${CMAKE_CURRENT_LIST_DIR}/../disc_run.cmake)
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(checker_name "${CHECKER}" NAME)
get_filename_component(builder_name "${BUILDER}" NAME)
disc_run_folder("${PROGRAM}" "${CHECKER}" "${BUILDER}")
file(COPY_FILE "${MODULE}" "${game}/stream.mod")

disc_run_checked(build "${game}" 120 "the disc was not built" "${game}/${builder_name}" stream.mod disc.bin)
disc_run_to_limit(run ${FRAMES} 120 ${program_name} --headless --runahead 0 --trace3 --wav sound.wav --frames ${FRAMES}
  disc.bin)
disc_run_console("${run_err}" "${EXPECTED}" "${run_command}")
disc_run_checked(check "${game}" 120 "the captured sound differs from the stream's"
  "${game}/${checker_name}" disc.bin "${WORKDIR}/run_stderr.txt" sound.wav)
message("${check_out}")
# Passed: the memory dump at the field limit takes 16 MiB, so the folder goes.
file(REMOVE_RECURSE "${WORKDIR}")

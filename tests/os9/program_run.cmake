# Runs the game program headless on a test disc from a folder of its own
# (so that its saves folder is fresh) and checks its exit status and a line
# of its log.
#   cmake -DPROGRAM=... -DDISC=... -DFOLDER=... -DEXPECT_LOG=... -P program_run.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
get_filename_component(name ${PROGRAM} NAME)
file(COPY ${PROGRAM} DESTINATION ${FOLDER})
set(ENV{TZ} UTC)
execute_process(COMMAND ${FOLDER}/${name} --headless ${DISC}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} ended with ${status}")
endif()
file(READ ${FOLDER}/saves/recomp.log log)
string(FIND "${log}" "${EXPECT_LOG}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the log lacks '${EXPECT_LOG}'")
endif()

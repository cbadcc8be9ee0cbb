# The save-state loader's fuzz target, built with clang's libFuzzer (address
# and undefined-behaviour sanitizers inside) and run for a bounded time on
# states of our test discs that the seed writer captures at test time, as
# the ctest test state_restore_fuzz. Once per build: not in the sanitizer
# build, whose tests are the same otherwise.
#
# The target holds the whole machine: the sources of every library that the
# container and the kernel link, found by walking their link libraries, so
# that a new or renamed subsystem library comes along by itself. Each
# source is compiled by its own command (in parallel, with its header
# dependencies), with the log (core/log.cpp) and the end of a field left to
# the target's stand-ins (fuzz_machine.cpp): the walk stops at the end of a
# field, which gh_core links, and so never reaches the presentation, the
# input poll and the actions above it.
if(NOT GH_FUZZ)
  return()
endif()

set(fuzz_queue gh_state_container gh_os9 gh_translated gh_title_hook gh_smooth)
set(fuzz_targets)
set(fuzz_walk_stops gh_end_field)
while(fuzz_queue)
  list(POP_FRONT fuzz_queue target)
  if(NOT TARGET ${target} OR target IN_LIST fuzz_targets OR target IN_LIST fuzz_walk_stops)
    continue()
  endif()
  list(APPEND fuzz_targets ${target})
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries)
    list(APPEND fuzz_queue ${libraries})
  endif()
endwhile()

set(fuzz_left_out ${CMAKE_SOURCE_DIR}/core/log.cpp)
set(fuzz_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_state_restore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_machine.cpp
  ${CMAKE_SOURCE_DIR}/host/build_hd.cpp)
set(fuzz_source_targets fuzz fuzz hd)
foreach(target ${fuzz_targets})
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      message(FATAL_ERROR "fuzz_state_restore: ${target} has the source ${source}, which the walk cannot follow")
    endif()
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${dir}/${source})
    endif()
    if(NOT source IN_LIST fuzz_left_out)
      list(APPEND fuzz_sources ${source})
      list(APPEND fuzz_source_targets ${target})
    endif()
  endforeach()
endforeach()

get_property(fuzz_demo_disc GLOBAL PROPERTY GH_DEMO_DISC)
set(fuzz_flags -std=c++20 -gline-tables-only -O1 -Wall -Wextra -Wno-unused-parameter -Wformat=2
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -I${CMAKE_SOURCE_DIR})
if(GH_WERROR)
  list(APPEND fuzz_flags -Werror)
endif()
set(fuzz_objects_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_state_objects)
file(MAKE_DIRECTORY ${fuzz_objects_dir})
set(fuzz_objects)
foreach(source target IN ZIP_LISTS fuzz_sources fuzz_source_targets)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(MAKE_C_IDENTIFIER ${relative} object_name)
  set(object ${fuzz_objects_dir}/${object_name}.o)
  # A library's own definitions, as its objects in the build have them.
  set(definitions)
  if(TARGET ${target})
    get_target_property(target_definitions ${target} COMPILE_DEFINITIONS)
    if(target_definitions)
      list(TRANSFORM target_definitions PREPEND -D OUTPUT_VARIABLE definitions)
    endif()
  elseif(target STREQUAL fuzz)
    set(definitions -DGH_FUZZ_DISC="${fuzz_demo_disc}")
  endif()
  add_custom_command(OUTPUT ${object}
    COMMAND ${GH_CLANGXX} ${fuzz_flags} ${definitions} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Building ${relative} for the save-state fuzz target"
    VERBATIM)
  list(APPEND fuzz_objects ${object})
endforeach()
add_custom_command(OUTPUT fuzz_state_restore
  COMMAND ${GH_CLANGXX} -fsanitize=fuzzer,address,undefined ${fuzz_objects} -o fuzz_state_restore
  DEPENDS ${fuzz_objects}
  COMMENT "Linking the save-state fuzz target with clang")
add_custom_target(fuzz_state_restore_target ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/fuzz_state_restore)

# The seeds: states of the demo disc (whose loader forks a child, takes
# alarms and writes an NVR file), the pointer disc, the display bench's
# scene and the video discs, from the project's own build of the machine.
add_executable(fuzz_state_seeds fuzz_state_seeds.cpp ${CMAKE_SOURCE_DIR}/host/build_hd.cpp)
target_link_libraries(fuzz_state_seeds PRIVATE gh_state_container gh_os9 gh_video gh_core gh_field_placeholders
  gh_translated gh_smooth)
set(fuzz_seed_discs ${fuzz_demo_disc}
  ${CMAKE_BINARY_DIR}/tests/host/pointer_discs/pointer.bin ${CMAKE_BINARY_DIR}/tools/bench/video_scene.bin)
foreach(scene bands dyuv_rgb mix cursor signal)
  list(APPEND fuzz_seed_discs ${CMAKE_BINARY_DIR}/tests/video/video_discs/${scene}.bin)
endforeach()
# States with plays in progress, so that the loader takes their records:
# the streaming disc during its CD real-time play (built here at test time
# from the module its own tests use), the sound-map disc while its maps
# sound, and the FMV disc (whose stream ffmpeg makes at test time) during
# its MPEG play. The target loads the states of the CD real-time play with
# the streaming disc open (GH_FUZZ_PLAY_DISC).
set(fuzz_play_discs ${CMAKE_CURRENT_BINARY_DIR}/fuzz_state_discs)
file(MAKE_DIRECTORY ${fuzz_play_discs})
add_test(NAME state_restore_fuzz.stream_disc
  COMMAND $<TARGET_FILE:audio_stream_disc> ${CMAKE_BINARY_DIR}/tests/cdaudio/audio_discs/stream.mod
          ${fuzz_play_discs}/stream.bin)
# The longest fuzz run waits for it: it starts first.
set_tests_properties(state_restore_fuzz.stream_disc PROPERTIES COST 100 FIXTURES_SETUP state_fuzz_play_discs)
set(fuzz_play_fixtures state_fuzz_play_discs)
list(APPEND fuzz_seed_discs ${fuzz_play_discs}/stream.bin@3,13,40
  ${CMAKE_BINARY_DIR}/tests/cdaudio/audio_discs/sound_maps.bin@1,2,4)
find_program(GH_FFMPEG ffmpeg)
if(GH_FFMPEG)
  list(APPEND fuzz_seed_discs ${CMAKE_BINARY_DIR}/tests/fmv/fmv_work/fmv_disc.made/disc.bin@40,60,120)
  list(APPEND fuzz_play_fixtures fmv_disc_fmv_disc)
endif()
add_test(NAME state_restore_fuzz
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run_state_fuzz.sh ${CMAKE_CURRENT_BINARY_DIR}/fuzz_state_restore
          ${CMAKE_CURRENT_BINARY_DIR}/fuzz_state_work 45 $<TARGET_FILE:fuzz_state_seeds> ${fuzz_seed_discs})
set_tests_properties(state_restore_fuzz PROPERTIES TIMEOUT 300 COST 50 FIXTURES_REQUIRED "${fuzz_play_fixtures}"
  ENVIRONMENT GH_FUZZ_PLAY_DISC=${fuzz_play_discs}/stream.bin)

# libFuzzer targets, built with clang with the address and undefined-
# behaviour sanitizers inside, once per build: not in the sanitizer build,
# whose tests are the same otherwise. GH_FUZZ is on when they are built.
# Line tables (-gline-tables-only) give the reports their files and lines.
find_program(GH_CLANGXX NAMES clang++ clang++-14)
if(GH_CLANGXX AND NOT GH_SANITIZE)
  set(GH_FUZZ ON)
else()
  set(GH_FUZZ OFF)
endif()

# gh_fuzz_target(<name> SOURCES <file>... DEPENDS <header>... COMMENT <text>
#                [COVERAGE_IGNORE <list>])
# builds <name> in the current binary folder from the sources (with the
# project's warnings, as errors), and the target <name>_target builds it
# with the rest. COVERAGE_IGNORE names a clang ignore list of sources built
# without coverage feedback (still with the sanitizers).
function(gh_fuzz_target name)
  cmake_parse_arguments(F "" "COMMENT;COVERAGE_IGNORE" "SOURCES;DEPENDS" ${ARGN})
  set(ignore)
  if(F_COVERAGE_IGNORE)
    set(ignore -fsanitize-coverage-ignorelist=${F_COVERAGE_IGNORE})
  endif()
  add_custom_command(OUTPUT ${name}
    COMMAND ${GH_CLANGXX} -std=c++20 -gline-tables-only -O1 -Wall -Wextra -Wno-unused-parameter -Werror
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all ${ignore}
            -I${CMAKE_SOURCE_DIR} ${F_SOURCES} -o ${name}
    DEPENDS ${F_SOURCES} ${F_DEPENDS} ${F_COVERAGE_IGNORE} ${CMAKE_SOURCE_DIR}/core/core.h
            ${CMAKE_SOURCE_DIR}/core/m68k.h
    COMMENT "${F_COMMENT}")
  add_custom_target(${name}_target ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name})
endfunction()

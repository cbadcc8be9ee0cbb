// The log's calls, which every room may make. They are only declared
// here: core/log.cpp defines them, because the fatal report shows the 68000
// registers and writes the 68000 memory, which live in core/. Programs that
// test a piece without the machine link a stand-in instead
// (tests/log_stand_in.cpp).
#pragma once

#include "base/types.h"

// Format checks of the log's printf-style calls; mingw-w64 builds use its
// standard-conforming printf family (__USE_MINGW_ANSI_STDIO).
#ifdef __MINGW32__
#define GH_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define GH_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

// One line to standard error and recomp.log; while running ahead only
// level-0 lines are written.
void log_msg(i32 level, const char* format, ...) GH_PRINTF(2, 3);
// True while log_msg drops every line above level 0: while the fields run
// ahead, which are run again for real.
bool log_muted();
// The fatal report: the line, the registers and a backtrace, the memory
// dump and, unless headless, a message box; then the program ends with 1.
[[noreturn]] void fatal_error(const char* format, ...) GH_PRINTF(1, 2);

// The log and the fatal report for the video decoder's tests, in place of
// the core's, which would bring the whole machine along: lines go to
// standard error and a fatal report ends the test program.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/core.h"

void log_msg(i32 level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    abort();
}

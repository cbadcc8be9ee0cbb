// The log of the decoder's tests: lines are kept for the tests to read, and
// a fatal error ends the test program, without the rest of the core.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core.h"

std::vector<std::string> mpa_test_log_lines;

void log_msg(i32 level, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    mpa_test_log_lines.push_back(line);
}

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    abort();
}

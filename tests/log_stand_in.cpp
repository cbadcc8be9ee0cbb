// The log and fatal report of tests/log_stand_in.h.
#include "tests/log_stand_in.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/core.h"

namespace {

constexpr size_t KEPT_LINES = 1000;

}  // namespace

std::vector<std::string> log_stand_in_lines;

void log_msg(i32, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (log_stand_in_lines.size() >= KEPT_LINES) log_stand_in_lines.erase(log_stand_in_lines.begin());
    log_stand_in_lines.push_back(line);
}

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    abort();
}

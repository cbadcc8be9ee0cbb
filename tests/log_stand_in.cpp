// The core's log and fatal report for the programs that test, fuzz or
// measure one piece without the machine (the core's own log brings the run
// loops along): log lines go nowhere but to a capture of
// tests/log_capture.h while one lives, and a fatal report goes to standard
// error and aborts. The log counts as muted while log_stand_in_muted is
// set.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "tests/log_capture.h"

namespace {

// The oldest lines are dropped beyond this many, so that a long run under
// a capture stays small.
constexpr size_t KEPT_LINES = 1000;

bool capturing = false;
std::vector<std::string> kept;

}  // namespace

bool log_stand_in_muted = false;

bool log_muted() { return log_stand_in_muted; }

void log_msg(i32, const char* format, ...) {
    if (!capturing) return;
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (kept.size() >= KEPT_LINES) kept.erase(kept.begin());
    kept.push_back(line);
}

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    abort();
}

log_capture::log_capture() {
    kept.clear();
    capturing = true;
}

log_capture::~log_capture() {
    capturing = false;
    kept.clear();
}

std::vector<std::string> log_capture::lines() const { return kept; }

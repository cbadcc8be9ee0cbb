// The save-state fuzz target's stand-ins for the log (core/log.cpp, which is
// left out of the target) and for the end of a field: each line is
// formatted as the log formats it, so that a bad argument still shows, and
// then dropped; the fatal report throws fuzz_stop instead of ending the
// process and writes no memory dump; the end of a field counts the nested
// fields against the input's budget.
#include <cstdarg>
#include <cstdio>

#include "core/core.h"
#include "tests/state/fuzz_machine.h"

int fuzz_nested_fields_left = 0;
FILE* fuzz_log = nullptr;

namespace {

constexpr size_t LOG_LINE_SIZE = 1024;

GH_PRINTF(1, 0) void format_line(const char* format, va_list args) {
    char line[LOG_LINE_SIZE];
    vsnprintf(line, sizeof line, format, args);
    if (fuzz_log) {
        fprintf(fuzz_log, "%s\n", line);
        fflush(fuzz_log);
    }
}

}  // namespace

bool log_muted() { return running_ahead != 0; }

void log_msg(i32 level, const char* format, ...) {
    if (level > 0 && log_muted()) return;
    va_list args;
    va_start(args, format);
    format_line(format, args);
    va_end(args);
}

// As the log's own: the saves folder joined with the name.
int saves_path(char* out, size_t size, const char* name) {
    int n = snprintf(out, size, "%s/%s", saves_dir, name);
    if (n < 0 || (size_t)n >= size) {
        if (size) out[0] = 0;
        return -1;
    }
    return 0;
}

// No memory dumps: one per fatal report would write 16 MiB per input.
int write_ramdump() { return -1; }

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    format_line(format, args);
    va_end(args);
    throw fuzz_stop{"fatal report"};
}

// The target runs the top-level fields itself (at run depth 1); a field
// ended here lies inside F$Wait.
void end_field_main() {}

void end_field_nested() {
    if (--fuzz_nested_fields_left < 0) throw fuzz_stop{"nested field budget"};
}

// What the save-state fuzz target's machine does differently from the
// program (fuzz_machine.cpp): the fatal report and process 1's F$Exit end
// the input, not the process, and the fields a forked child runs inside
// F$Wait count against a budget, so that no loaded state can keep one
// input running.
#pragma once

#include <cstdio>

// Thrown by the fatal report, by F$Exit of process 1 and by the end of a
// field past the budget; the target catches it and goes on with the next
// input.
struct fuzz_stop {
    const char* why;
};

// Nested fields (those of a forked child inside F$Wait) an input may still
// run; the end of a nested field at 0 throws fuzz_stop.
extern int fuzz_nested_fields_left;

// The log's lines: dropped, or appended to this file when it is open (the
// target opens it when GH_FUZZ_LOG names one, for reproducing a finding).
extern FILE* fuzz_log;

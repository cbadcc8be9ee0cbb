// Runs single-step vectors through the interpreter: loads a test's initial
// state into the register block and the 68000 memory, executes one
// instruction with interp_step, and compares the result with the test's
// final state.
#pragma once

#include <string>

#include "tests/vectors/vector_classes.h"

// Loads the initial state: registers, A7 from usp or ssp by the S bit of
// sr, flags and the system byte from sr, and the listed memory words.
void vector_load(const vector_file& file, const vector_test& test);
// Compares the machine with the final state under the compared CCR bits;
// answers an empty text on a match, else the differences.
std::string vector_compare(const vector_file& file, const vector_test& test, u32 ccr_mask);
// Whether the interpreter refuses an opcode: it would end the run with the
// fatal report, so such a vector is counted as a mismatch and not run.
bool vector_refused(u32 opcode);
// Zeroes every memory byte that the test lists, before or after.
void vector_clear(const vector_file& file, const vector_test& test);

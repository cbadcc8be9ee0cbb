// Which single-step vectors apply to this core, and which condition codes
// of them are compared. The core has one A7, takes no exceptions, answers
// TRAP #0 with the OS-9 kernel and ends the program on instructions it
// refuses, so vectors that expect any of that are skipped; each skip has a
// named reason that the run reports.
#pragma once

#include "tests/vectors/vector_file.h"

enum vector_skip {
    SKIP_NONE = 0,
    SKIP_ADDRESS_ERROR,     // a transaction raised an address error
    SKIP_REFUSED,           // TRAP, TRAPV, RTE, STOP, RESET, MOVE USP, ILLEGAL, line A, line F
    SKIP_EXCEPTION,         // CHK out of bounds, division by zero: the vector takes an exception
    SKIP_SR_USER,           // an SR write in user mode expects a privilege exception
    SKIP_SR_CLEARS_S,       // an SR write that clears S swaps stacks on a real 68000
    SKIP_A7_FRAME,          // LINK A7 and UNLK A7 follow the core's own rules
    SKIP_NON_DECIMAL,       // ABCD, SBCD, NBCD with a digit above 9
    SKIP_COUNT,
};

extern const char* const vector_skip_names[SKIP_COUNT];

constexpr u32 CCR_ALL = 0x1F;

struct vector_class {
    vector_skip skip;
    u32 ccr_mask;  // the CCR bits compared (X N Z V C = 0x10 .. 0x01)
};

vector_class vector_classify(const vector_file& file, const vector_test& test);

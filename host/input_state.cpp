// The input of the coming field. Until the input poll exists nothing moves
// the pointer or presses a button, and only --turbo turns pacing off.
#include "host/input.h"

host_input_state host_input;
i32 turbo;

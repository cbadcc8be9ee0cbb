// The input of the coming field, kept apart from the input poll so that the
// video display can read it without the host shell (host/).
#include "base/input.h"

host_input_state host_input;
i32 turbo;

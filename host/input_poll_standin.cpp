// Stand-in for the input poll until it is built: nothing moves the pointer
// or presses a button, and only --turbo turns pacing off.
#include "host/host.h"
#include "host/input.h"

void input_poll() { turbo = turbo_option; }

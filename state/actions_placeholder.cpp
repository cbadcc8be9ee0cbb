// Stand-in for carrying out the hotkey actions until they are built: the
// pending requests are dropped.
#include "state/actions.h"

void do_actions() { action_bits = 0; }

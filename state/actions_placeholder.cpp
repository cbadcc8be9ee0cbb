// Stand-in for the hotkey actions until they are built: a request is
// dropped, so no action is ever pending.
#include "state/actions.h"

i32 action_bits;

void request_action(int) {}
void do_actions() { action_bits = 0; }

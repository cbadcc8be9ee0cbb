// Stand-in for the hotkey actions until they are built: a request is
// dropped.
#include "state/actions.h"

void request_action(int) {}

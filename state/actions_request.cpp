// The player's requests: each action code sets its bit until the end of the
// field carries the actions out.
#include "state/actions.h"

i32 action_bits;

void request_action(int code) {
    switch (code) {
        case 2: action_bits |= ACTION_SAVE; break;
        case 3: action_bits |= ACTION_SLOT; break;
        case 4: action_bits |= ACTION_LOAD; break;
        case 5: action_bits |= ACTION_INVINCIBLE; break;
        case 6: action_bits |= ACTION_SMOOTH; break;
        case 7: action_bits |= ACTION_RUN_AHEAD; break;
        default: break;  // not an action
    }
}

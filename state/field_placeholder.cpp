// Stand-ins for the end-of-field work and the title hook until the player
// features exist: a finished field needs nothing more, and the hook does
// nothing.
#include "core/core.h"

void end_field_main() {}
void end_field_nested() {}
void title_hook(u32) {}

// Stand-in for the title hook until the player features exist: it does
// nothing.
#include "core/core.h"

void title_hook(u32) {}

// Start-up calls of subsystems that are not built yet: each does the least
// its caller needs, so the start-up keeps its order.
#include "core/core.h"
#include "host/host.h"

i32 smooth_on = 1;
void smooth_set(int on) { smooth_on = on != 0; }

// The standard build: four picture filters, no sprite interpolation.
#include "host/host.h"

const host_build_info host_build = {0, 4, 0, "settings.ini"};

// The HD build: sprite interpolation, six picture filters.
#include "host/host.h"

const host_build_info host_build = {1, 6, 5, "settings_hd.ini"};

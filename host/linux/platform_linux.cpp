// Host services of the Linux build: no window system, so no message box.
#include "host/platform.h"

void platform_message_box(const char*, const char*, platform_icon) {}

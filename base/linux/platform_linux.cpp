// Host services of the Linux build: no window system, so no message box;
// the clock is the monotonic one.
#include <time.h>

#include "base/platform.h"

// The monotonic clock needs no start and sleeps are precise already.
void platform_clock_init() {}

double platform_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void platform_sleep_ms(unsigned ms) {
    timespec t = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

void platform_message_box(const char*, const char*, platform_icon) {}

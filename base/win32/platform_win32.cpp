// Host services of the Windows build.
#include <windows.h>
#include <mmsystem.h>

#include "base/platform.h"
#include "base/types.h"

// The performance counter's frequency and its value when the time base was
// recorded; the clock reads seconds since then.
i64 perf_frequency, perf_start;

void platform_clock_init() {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    perf_frequency = v.QuadPart;
    QueryPerformanceCounter(&v);
    perf_start = v.QuadPart;
    timeBeginPeriod(1);
}

double platform_seconds() {
    if (!perf_frequency) {
        LARGE_INTEGER v;
        QueryPerformanceFrequency(&v);
        perf_frequency = v.QuadPart;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)(now.QuadPart - perf_start) / (double)perf_frequency;
}

void platform_sleep_ms(unsigned ms) { Sleep(ms); }

void platform_message_box(const char* text, const char* title, platform_icon icon) {
    UINT type = MB_OK;
    switch (icon) {
    case PLATFORM_ICON_ERROR: type |= MB_ICONERROR; break;
    case PLATFORM_ICON_INFORMATION: type |= MB_ICONINFORMATION; break;
    case PLATFORM_ICON_WARNING: type |= MB_ICONWARNING; break;
    }
    MessageBoxA(nullptr, text, title, type);
}

// Host services of the Windows build.
#include <windows.h>

#include "host/platform.h"

// The counter's frequency stays fixed while the system runs, so it is queried only once, on the
// first call, while the static is still zero.
double platform_seconds() {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

void platform_sleep_ms(unsigned ms) { Sleep(ms); }

void platform_message_box(const char* text, const char* title, platform_icon icon) {
    UINT type = MB_OK;
    // An icon value not listed here leaves a plain OK box with no icon.
    switch (icon) {
    case PLATFORM_ICON_ERROR: type |= MB_ICONERROR; break;
    case PLATFORM_ICON_INFORMATION: type |= MB_ICONINFORMATION; break;
    case PLATFORM_ICON_WARNING: type |= MB_ICONWARNING; break;
    }
    MessageBoxA(nullptr, text, title, type);
}

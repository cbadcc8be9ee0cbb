// Host services of the Windows build.
#include <windows.h>

#include "host/platform.h"

void platform_message_box(const char* text, const char* title, platform_icon icon) {
    UINT type = MB_OK;
    switch (icon) {
    case PLATFORM_ICON_ERROR: type |= MB_ICONERROR; break;
    case PLATFORM_ICON_INFORMATION: type |= MB_ICONINFORMATION; break;
    case PLATFORM_ICON_WARNING: type |= MB_ICONWARNING; break;
    }
    MessageBoxA(nullptr, text, title, type);
}

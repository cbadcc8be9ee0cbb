// The few host services the portable code needs. The Windows build makes the
// real calls (host/win32/); the Linux build has no window, no dialog and no
// message box, and answers those as an unavailable window or dialog would.
#pragma once

#include <cstddef>

enum platform_icon {
    PLATFORM_ICON_ERROR,
    PLATFORM_ICON_INFORMATION,
    PLATFORM_ICON_WARNING,
};

// A modal box with an OK button and no owner window. Returns when the user
// closes it; the Linux build shows nothing and returns at once.
void platform_message_box(const char* text, const char* title, platform_icon icon);

// The size of every path buffer of the runtime.
#pragma once

#include <cstddef>

// Windows' plain file calls take a path of up to MAX_PATH (260) UTF-16
// units, the paths that other programs and the open-file dialog give among
// them. In UTF-8, the code page of the Windows programs' narrow paths, a
// unit takes up to three bytes (a pair of units, four), so a buffer of
// these bytes holds every such path with its NUL; the platform seam's file
// calls take longer paths too, up to what the buffer holds (base/platform.h).
// One size serves every path buffer, the ones that join a folder and a name
// among them: what does not fit is "not found", never cut. The size is also
// the largest the buffers had before (the disc's path), so that no path
// that fitted on Linux, which takes longer ones, stops fitting.
constexpr size_t PLATFORM_PATH_UNITS = 260;
constexpr size_t PLATFORM_PATH_BYTES = 1024;
static_assert(PLATFORM_PATH_BYTES >= 3 * PLATFORM_PATH_UNITS + 1);

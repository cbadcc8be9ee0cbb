// The names of the aspect modes and the picture filters.
#include "host/host.h"
#include "render/render.h"

namespace {

const char* const aspect_names[RENDER_ASPECT_MODES] = {
    "4:3 + blurred sides",
    "4:3",
    "stretch to fill",
    "zoom to fill width",
};
const char* const filter_names[] = {"sharp", "smooth", "CRT", "nearest", "Cartoon HD", "Cartoon HD+"};
static_assert(sizeof filter_names / sizeof filter_names[0] == 6);

// The remainder brought into 0..count-1, as the options take it.
int wrap(int value, int count) {
    int r = value % count;
    return r < 0 ? r + count : r;
}

}  // namespace

const char* aspect_mode_name(int mode) { return aspect_names[wrap(mode, RENDER_ASPECT_MODES)]; }
const char* filter_name(int filter) { return filter_names[wrap(filter, host_build.filter_count)]; }

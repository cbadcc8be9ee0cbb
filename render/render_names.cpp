// The names of the aspect modes and the picture filters.
#include "base/settings.h"
#include "render/render.h"

namespace {

// Indexed through wrap_mode, so the order is the aspect number render_layout_for uses: 0 adds the
// blurred sides, 2 fills the client, 3 covers it.
const char* const aspect_names[RENDER_ASPECT_MODES] = {
    "4:3 + blurred sides",
    "4:3",
    "stretch to fill",
    "zoom to fill width",
};
const char* const filter_names[] = {"sharp", "smooth", "CRT", "nearest", "Cartoon HD", "Cartoon HD+"};
static_assert(sizeof filter_names / sizeof filter_names[0] == 6);

}  // namespace

const char* aspect_mode_name(int mode) { return aspect_names[wrap_mode(mode, RENDER_ASPECT_MODES)]; }
// Stays within the six names only while host_build.filter_count is at most six.
const char* filter_name(int filter) { return filter_names[wrap_mode(filter, host_build.filter_count)]; }

// The picture side of the FMV run: a decoded 4:2:0 picture converted to
// studio-range RGB, and the FMV plane (768 x 240) composed from the
// background colour and the picture window, whose rows the line compositor
// takes in place of the backdrop.
#include <algorithm>
#include <cstdlib>

#include "core/core.h"
#include "fmv/fmv_internal.h"
#include "fmv/mpv.h"

namespace {

constexpr i32 VIDEO_MIN = 16, VIDEO_MAX = 235;
constexpr i32 PLANE_PIXELS = FMV_PLANE_WIDTH * FMV_PLANE_HEIGHT;

inline i32 clamp_video(i32 v) { return v < VIDEO_MIN ? VIDEO_MIN : v > VIDEO_MAX ? VIDEO_MAX : v; }

// A plane of the picture can be read at (x, y) for every pixel of the
// converted size: luma in full, chroma at half the size each way.
bool planes_cover(const mpv_picture* p) {
    const auto covers = [](const mpv_plane& pl, i64 w, i64 h) {
        return pl.data && pl.width >= w && pl.height >= h;
    };
    const i64 w = p->width, h = p->height;
    return covers(p->y, w, h) && covers(p->cb, (w + 1) / 2, (h + 1) / 2) && covers(p->cr, (w + 1) / 2, (h + 1) / 2);
}

fmv_plane_inputs plane_inputs_now() {
    const fmv_video_channel& v = fmv_video;
    fmv_plane_inputs in{};
    in.picture_generation = v.picture ? v.picture_generation : 0;
    in.shown = v.shown;
    in.dest_x = v.dest_x;
    in.dest_y = v.dest_y;
    in.src_x = v.src_x;
    in.src_y = v.src_y;
    in.src_width = v.src_width;
    in.src_rows = v.src_rows;
    in.picture_width = v.picture_width;
    in.picture_height = v.picture_height;
    in.background = v.background;
    return in;
}

}  // namespace

void fmv_frame_to_rgb(const mpv_picture* p) {
    fmv_video_channel& v = fmv_video;
    // The decoder's sizes come from the stream: a picture whose planes do
    // not hold its size is left unconverted.
    if (p->width <= 0 || p->height <= 0 || p->width > 4096 || p->height > 4096 || !planes_cover(p)) {
        log_msg(1, "fmv: a decoded picture of %dx%d does not fit its planes", p->width, p->height);
        return;
    }
    if (!v.picture || p->width != v.picture_width || p->height != v.picture_height) {
        free(v.picture);
        v.picture = static_cast<u32*>(calloc((size_t)p->width * (size_t)p->height, sizeof(u32)));
        if (!v.picture) fatal_error("out of memory for an FMV picture of %dx%d", p->width, p->height);
        v.picture_width = p->width;
        v.picture_height = p->height;
    }
    const i32 w = p->width, h = p->height;
    for (i32 y = 0; y < h; y++) {
        const u8* ly = p->y.data + (size_t)y * (size_t)p->y.width;
        const u8* lb = p->cb.data + (size_t)(y >> 1) * (size_t)p->cb.width;
        const u8* lr = p->cr.data + (size_t)(y >> 1) * (size_t)p->cr.width;
        u32* out = v.picture + (size_t)y * (size_t)w;
        for (i32 x = 0; x < w; x++) {
            const i32 Y = ly[x], cb = lb[x >> 1], cr = lr[x >> 1];
            const i32 r = clamp_video(Y + (((cr - 128) * 351) >> 8));
            const i32 g = clamp_video(Y - ((cb * 86 + cr * 179 - 33920) >> 8));
            const i32 b = clamp_video(Y + (((cb - 128) * 444) >> 8));
            out[x] = (u32)r << 16 | (u32)g << 8 | (u32)b;
        }
    }
    v.picture_generation = buffer_generation_next();
    v.plane_dirty = 1;
}

// The window's loops are clipped to the rows and columns that lie inside
// both the picture and the plane before they run, so a window of any size
// or position costs only its visible part.
void fmv_compose_plane() {
    fmv_video_channel& v = fmv_video;
    if (!v.plane) {
        v.plane = static_cast<u32*>(malloc(PLANE_PIXELS * sizeof(u32)));
        if (!v.plane) fatal_error("out of memory for the FMV plane");
    }
    std::fill(v.plane, v.plane + PLANE_PIXELS, v.background);
    if (v.shown && v.picture && v.picture_width > 0 && v.picture_height > 0) {
        const i64 dx = v.dest_x, dy = v.dest_y / 2, sx = v.src_x / 2, sy = v.src_y / 2;
        const i64 columns = v.src_width ? v.src_width : 2 * (i64)v.picture_width;
        const i64 rows = v.src_rows ? v.src_rows / 2 : v.picture_height;
        // j: window row; row r = sy + j in the picture, dy + j in the plane.
        const i64 j0 = std::max<i64>({0, -sy, -dy});
        const i64 j1 = std::min<i64>({rows, v.picture_height - sy, FMV_PLANE_HEIGHT - dy});
        // k: window column; picture column sx + k / 2, plane column dx + k.
        // sx + k / 2 >= 0 holds from k = -2 sx on (k / 2 truncates, k >= 0).
        const i64 k0 = std::max<i64>({0, -2 * sx, -dx});
        const i64 k1 = std::min<i64>({columns, 2 * (v.picture_width - sx), FMV_PLANE_WIDTH - dx});
        for (i64 j = j0; j < j1; j++) {
            const u32* src = v.picture + (size_t)(sy + j) * (size_t)v.picture_width;
            u32* dst = v.plane + (size_t)(dy + j) * FMV_PLANE_WIDTH;
            for (i64 k = k0; k < k1; k++) dst[dx + k] = src[sx + k / 2];
        }
    }
    v.plane_dirty = 0;
    v.plane_inputs = plane_inputs_now();
}

void fmv_plane_after_load() {
    fmv_video_channel& v = fmv_video;
    const fmv_plane_inputs now = plane_inputs_now();
    v.plane_dirty = !v.plane || (v.picture && now.picture_generation == 0) || !(now == v.plane_inputs);
}

const u32* fmv_plane_row(i32 line) {
    fmv_video_channel& v = fmv_video;
    if (!v.ch.open) return nullptr;
    if (v.plane_dirty || !v.plane) fmv_compose_plane();
    if (line < 0) line = 0;
    if (line >= FMV_PLANE_HEIGHT) line = FMV_PLANE_HEIGHT - 1;
    return v.plane + (size_t)line * FMV_PLANE_WIDTH;
}

// The picture's place in the client area per aspect mode, the blurred
// sides, the mip choice and the half-width test.
#include "render/render_layout.h"

#include <cmath>

#include "base/settings.h"
#include "render/render.h"

namespace {

struct size2 {
    double w, h;
};

// The largest 4:3 picture that fits W x H, or the smallest that covers it.
size2 fit_4_3(double W, double H) {
    if (W / H > RENDER_PICTURE_RATIO) return {H * RENDER_PICTURE_RATIO, H};
    return {W, W / RENDER_PICTURE_RATIO};
}
size2 cover_4_3(double W, double H) {
    if (H > W / RENDER_PICTURE_RATIO) return {H * RENDER_PICTURE_RATIO, H};
    return {W, W / RENDER_PICTURE_RATIO};
}

}  // namespace

render_layout render_layout_for(int aspect, int cw, int ch) {
    if (cw < 1) cw = 1;
    if (ch < 1) ch = 1;
    const double W = cw, H = ch;
    const int a = wrap_mode(aspect, RENDER_ASPECT_MODES);
    size2 q;
    if (a == 2) q = {W, H};
    else if (a == 3) q = cover_4_3(W, H);
    else q = fit_4_3(W, H);

    render_layout l = {};
    l.qw = q.w;
    l.qh = q.h;
    l.x0 = (float)(-q.w / W);
    l.x1 = (float)(q.w / W);
    l.y0 = (float)(q.h / H);
    l.y1 = (float)(-q.h / H);
    // Side bars of one pixel in all are not worth a background.
    l.blurred_sides = a == 0 && cw - 1 > q.w;
    if (l.blurred_sides) {
        const size2 c = cover_4_3(W, H);
        const float us = (float)(W / c.w), vs = (float)(H / c.h);
        l.background = {(1.0f - us) * 0.5f, (1.0f - vs) * 0.5f, us, vs};
    }
    return l;
}

void render_covered_pixels(float n0, float n1, int size, int* first, int* end) {
    // Pixel i covers centre i + 0.5; a centre on the first edge is inside,
    // one on the second is not.
    // The rasteriser's edges are fixed point with 8 bits below the pixel.
    auto snap = [](double x) { return std::nearbyint(x * 256.0) / 256.0; };
    const double a = snap(((double)n0 + 1.0) * 0.5 * size), b = snap(((double)n1 + 1.0) * 0.5 * size);
    auto first_at_or_after = [size](double edge) {
        double i = edge - 0.5;
        long long k = (long long)i;
        if ((double)k < i) k++;  // ceil
        if (k < 0) k = 0;
        if (k > size) k = size;
        return (int)k;
    };
    *first = first_at_or_after(a);
    *end = first_at_or_after(b);
    if (*end < *first) *end = *first;
}

int render_blur_mip(int mip_levels) {
    if (mip_levels > RENDER_BLUR_MIP) return RENDER_BLUR_MIP;
    return mip_levels > 0 ? mip_levels - 1 : 0;
}

int render_filter_of(int filter) { return wrap_mode(filter, host_build.filter_count); }

bool render_frame_is_doubled(const u32* pixels, int width, int height) {
    if (!pixels || width < 2 || height < 1 || width % 2 != 0) return false;
    const size_t n = (size_t)width * (size_t)height;
    for (size_t i = 0; i < n; i += 2)
        if (pixels[i] != pixels[i + 1]) return false;
    return true;
}

void render_frame_halve(const u32* pixels, int width, int height, u32* out) {
    const size_t n = (size_t)width * (size_t)height / 2;
    for (size_t i = 0; i < n; i++) out[i] = pixels[2 * i];
}

// The presenter's arithmetic apart from Direct3D, the same in every build:
// where the picture lies in the client area for each aspect mode, the
// blurred sides and their mip level, the half-width test of the cartoon
// filters, and the screenshot's bitmap file.
#pragma once

#include <cstddef>

#include "core/m68k.h"

constexpr int RENDER_FRAME_WIDTH = 768;
constexpr int RENDER_FRAME_HEIGHT = 240;
constexpr double RENDER_PICTURE_RATIO = 4.0 / 3.0;
constexpr int RENDER_BLUR_MIP = 3;  // the mip level the blurred sides are drawn from

// A rectangle of texture coordinates: the top-left corner and the spans.
struct render_uv {
    float u, v, u_span, v_span;
};

// One client area's picture.
struct render_layout {
    double qw, qh;           // the picture's size in client pixels (may exceed the client: mode 3)
    float x0, y0, x1, y1;    // the quad in normalised device coordinates, y upwards
    bool blurred_sides;      // the background of blurred, half-bright picture is drawn first
    render_uv background;    // its texture coordinates, when drawn (zoomed to cover the client)
};

// The picture of aspect mode `aspect` (taken modulo 4 into 0..3) on a
// client of cw x ch pixels (each taken as at least 1): 0 and 1 the largest
// centred 4:3 picture that fits (0 with the blurred sides when the side bars
// are more than one pixel wide in all), 2 the whole client, 3 the 4:3
// picture that covers it, cut at two edges.
render_layout render_layout_for(int aspect, int cw, int ch);

// The client columns (or rows) that a quad edge pair covers: the pixels
// whose centres lie in [a, b) of the edges at NDC n0 < n1 on a target of
// size pixels, the edges taken to 1/256 pixel as the rasteriser takes them.
// first and end (exclusive) are clamped to 0..size. For rows pass the
// negated y edges (NDC y runs upwards).
void render_covered_pixels(float n0, float n1, int size, int* first, int* end);

// The mip level of the blurred sides for a texture of mip_levels levels:
// RENDER_BLUR_MIP, or the smallest level there is when there are fewer.
int render_blur_mip(int mip_levels);

// The filter number as the renderer takes it: filter modulo this build's
// filter count, into 0..count-1.
int render_filter_of(int filter);

// True when the frame is made of horizontally doubled pixels: an even width
// and, over the whole frame as one sequence, every pixel at an even
// position equal to the next one.
bool render_frame_is_doubled(const u32* pixels, int width, int height);
// Copies the pixels at the even positions (width x height / 2 of them) to
// out, which holds that many.
void render_frame_halve(const u32* pixels, int width, int height, u32* out);

// ---- the screenshot file ----
constexpr size_t RENDER_BMP_HEADER_SIZE = 54;
// The 14-byte file header and the 40-byte information header of a 32-bit
// top-down bitmap of width x height; false when the file would not fit its
// 32-bit size field (or a size is 0).
bool render_bmp_header(u8* out, u32 width, u32 height);
// Writes a bitmap file of height rows of width x 4 bytes, row y taken from
// rows + y x pitch (so no gap between rows reaches the file). 0 when
// written; -1 when the sizes are refused or the file cannot be created
// (nothing is written); -2 when writing failed part way.
int render_bmp_write(const char* path, const u8* rows, u32 width, u32 height, size_t pitch);

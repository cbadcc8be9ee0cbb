// What the sprite-interpolation tests share: a fresh state of subsystem 10
// on the fixture machine, and motion records made by hand as the capture
// would have left them.
#pragma once

#include <vector>

#include "core/m68k.h"
#include "smooth/smooth_internal.h"

// The video hooks and plane window closed, field 0, interpolation on, the
// records as at start.
void smooth_test_reset();

struct test_pixel {
    i32 offset;
    u8 value;
};
struct test_sprite {
    i32 kind, key, x, y;
    std::vector<test_pixel> pixels;
};

constexpr u32 TEST_PLANE = 0x40000;
constexpr i32 TEST_STRIDE = 384;

// Fills record index as a finished frame of the given field: the sprites in
// drawing order with their pixels, a background of byte 0x11 everywhere,
// no line addresses.
void make_frame(i32 index, i32 field, const std::vector<test_sprite>& sprites, i32 stride = TEST_STRIDE,
                u32 plane = TEST_PLANE);

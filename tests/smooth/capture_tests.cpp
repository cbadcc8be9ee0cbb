// Sprite capture through the title hook's addresses, on the fixture
// translation's draw_sprite: the 68000 stack is set up as the game's draw
// call leaves it (x, y, plane, sprite above A7, the routine in A1), and the
// capture re-runs the routine on the scratch plane. The routine must be
// translated: interpreted, it would run on at the game's return address.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/core.h"
#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "tests/core/kernel_double.h"
#include "tests/core/param_name.h"
#include "tests/smooth/smooth_test_support.h"
#include "translated/fixture/fixture_translation.h"
#include "video/video.h"

namespace {

constexpr u32 SPRITE_AT = 0x20000;  // sprite descriptions, 0x100 apart
constexpr u32 GAME_STACK = 0x7000;

// A sprite description for draw_sprite: two words stride apart, then the
// count - 1 and the row of bytes.
u32 put_sprite(int n, const std::vector<u8>& bytes, i32 stride = TEST_STRIDE) {
    const u32 at = SPRITE_AT + 0x100 * (u32)n;
    m68k_write32(at, 0x5000);
    m68k_write32(at + 4, 0x5000 + (u32)stride);
    m68k_write16(at + 8, (u32)bytes.size() - 1);
    for (size_t i = 0; i < bytes.size(); i++) m68k_write8(at + FX_DRAW_SPRITE_DATA + (u32)i, bytes[i]);
    return at;
}

// The draw call as the game makes it at a sprite address: its four
// arguments pushed, the routine in A1, the key in D0 (kind 0) or D7 (kind 1).
void game_draw(u32 hook, i32 x, i32 y, u32 sprite, u32 key, u32 plane = TEST_PLANE, u32 routine = FX_DRAW_SPRITE) {
    m68k.a[7] = GAME_STACK;
    for (u32 value : {sprite, plane, (u32)y, (u32)x}) {
        m68k.a[7] -= 4;
        m68k_write32(m68k.a[7], value);
    }
    m68k.a[1] = routine;
    m68k.d[0] = key << 2 | 3;  // bits 0-1 are not part of the key
    m68k.d[7] = key;
    smooth_hook(hook);
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_machine_reset();
        smooth_test_reset();
    }
    const motion_record& latest() const { return motion_records[motion_latest]; }
    std::vector<i32> offsets_of(const motion_record& r, const motion_sprite& s) const {
        return std::vector<i32>(r.pixel_offsets + s.first_pixel, r.pixel_offsets + s.first_pixel + s.pixel_count);
    }
};

TEST_F(CaptureTest, RecordsEachDrawWithTheBytesItWrote) {
    const u32 ship = put_sprite(0, {7, 0, 9, 4});  // a 0 byte is not drawn
    const u32 shadow = put_sprite(1, {2, 2});
    // The game's own plane, with its drawing of the two sprites.
    memset(m68k_memory + TEST_PLANE, 0x33, SMOOTH_PLANE_BYTES);
    field_counter = 41;
    smooth_hook(TITLE_HOOK_SPRITES);
    game_draw(TITLE_HOOK_SPRITE_DRAW_1, 10, 2, ship, 0x1234);
    game_draw(TITLE_HOOK_SHADOW_DRAW, 100, 3, shadow, 0xCAFEF00D);
    std::vector<u8> plane(m68k_memory + TEST_PLANE, m68k_memory + TEST_PLANE + SMOOTH_PLANE_BYTES);
    smooth_hook(TITLE_HOOK_FLIP);

    const motion_record& r = latest();
    ASSERT_EQ(r.valid, 1);
    EXPECT_EQ(r.field, 41);
    EXPECT_EQ(r.plane, TEST_PLANE);
    EXPECT_EQ(r.stride, TEST_STRIDE);
    ASSERT_EQ(r.sprite_count, 2);
    const motion_sprite& a = r.sprites[0];
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(a.key, 0x1234);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 2);
    const i32 a0 = 2 * TEST_STRIDE + 10;
    EXPECT_EQ(offsets_of(r, a), (std::vector<i32>{a0, a0 + 2, a0 + 3}));
    EXPECT_EQ(r.pixel_values[a.first_pixel + 1], 9);
    const motion_sprite& b = r.sprites[1];
    EXPECT_EQ(b.kind, 1);
    EXPECT_EQ(b.key, (i32)0xCAFEF00D);
    EXPECT_EQ(b.first_pixel, 3u);
    const i32 b0 = 3 * TEST_STRIDE + 100;
    EXPECT_EQ(offsets_of(r, b), (std::vector<i32>{b0, b0 + 1}));
    EXPECT_EQ(r.pixels_used, 5u);

    // The capture drew on the scratch plane only; the background is the
    // plane with the recorded pixels cut out.
    EXPECT_EQ(memcmp(m68k_memory + TEST_PLANE, plane.data(), SMOOTH_PLANE_BYTES), 0);
    for (i32 o : {a0, a0 + 2, a0 + 3, b0, b0 + 1}) EXPECT_EQ(r.background[o], 0) << o;
    EXPECT_EQ(r.background[a0 + 1], 0x33);  // the sprite's 0 byte
    EXPECT_EQ(r.background[0], 0x33);
    EXPECT_EQ(r.background[SMOOTH_PLANE_BYTES - 1], 0x33);
}

struct machine_case {
    const char* name;
    u8 flags;  // X N Z V C, bit 4 = X
    i64 clock, deadline;
    i32 event_pending;
};

class CaptureMachineTest : public CaptureTest, public ::testing::WithParamInterface<machine_case> {};

// The re-run costs no emulated time and leaves no trace in the registers,
// however the clock and deadline stand (a passed deadline does not cut the
// drawing short).
TEST_P(CaptureMachineTest, LeavesRegistersFlagsAndClockAsTheyWere) {
    const machine_case& c = GetParam();
    const u32 sprite = put_sprite(0, std::vector<u8>(40, 5));
    smooth_hook(TITLE_HOOK_SPRITES);
    m68k.a[7] = GAME_STACK;
    for (u32 value : {sprite, TEST_PLANE, 1u, 3u}) {
        m68k.a[7] -= 4;
        m68k_write32(m68k.a[7], value);
    }
    for (int i = 0; i < 8; i++) m68k.d[i] = 0x11111111u * (u32)(i + 1);
    for (int i = 0; i < 7; i++) m68k.a[i] = 0x01010101u * (u32)(i + 9);
    m68k.a[1] = FX_DRAW_SPRITE;
    m68k_set_ccr(c.flags);
    m68k.insn_count = c.clock;
    m68k.insn_deadline = c.deadline;
    m68k.event_pending = c.event_pending;
    m68k.pc = TITLE_HOOK_SPRITE_DRAW_1;
    const m68k_state before = m68k;

    smooth_hook(TITLE_HOOK_SPRITE_DRAW_2);

    EXPECT_EQ(memcmp(&m68k, &before, sizeof m68k), 0);
    EXPECT_EQ(hooks_enabled, 1);
    const motion_record& r = motion_records[motion_rec];
    ASSERT_EQ(r.sprite_count, 1);
    EXPECT_EQ(r.sprites[0].pixel_count, 40u);
    EXPECT_EQ(r.sprites[0].key, (i32)((before.d[0] >> 2) & 0x3FFF));
    EXPECT_EQ(kd.event_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Machines, CaptureMachineTest,
                         ::testing::Values(machine_case{"flags clear, deadline far", 0x00, 1000, INT64_MAX, 0},
                                           machine_case{"flags set, deadline passed", 0x1F, 5000, 10, 1},
                                           machine_case{"X and Z, deadline at the clock", 0x14, 77, 77, 0},
                                           machine_case{"N and C, event pending", 0x09, 0, 3, 1}),
                         [](const auto& info) { return param_name(info.param.name); });

// No hook fires inside the re-run: fixture's strength_step calls the title
// hook while hooks_enabled is set. Its SUB through the caller's A0 and D0
// also shows that the re-run sees the game's registers (only A7 moves).
TEST_F(CaptureTest, NoHookFiresInsideTheRerun) {
    const u32 sprite = put_sprite(0, {1});
    smooth_hook(TITLE_HOOK_SPRITES);
    m68k.a[0] = SMOOTH_SCRATCH_PLANE + 200;
    m68k.d[6] = 0xFFFFFFF9;  // -7: the value becomes 7
    m68k.a[7] = GAME_STACK;
    for (u32 value : {sprite, TEST_PLANE, 0u, 0u}) {
        m68k.a[7] -= 4;
        m68k_write32(m68k.a[7], value);
    }
    m68k.a[1] = FX_STRENGTH_STEP;
    m68k.d[0] = 0;
    smooth_hook(TITLE_HOOK_SPRITE_DRAW_1);
    EXPECT_EQ(kd.title_hook_calls, 0);
    const motion_record& r = motion_records[motion_rec];
    ASSERT_EQ(r.sprites[0].pixel_count, 1u);
    EXPECT_EQ(r.pixel_offsets[0], 203);  // the low byte of the big-endian word
    EXPECT_EQ(r.pixel_values[0], 7);
    EXPECT_EQ(hooks_enabled, 1);
}

TEST_F(CaptureTest, AFrameRecordsTheFirst128Draws) {
    const u32 sprite = put_sprite(0, {6});
    memset(m68k_memory + TEST_PLANE, 6, SMOOTH_PLANE_BYTES);
    smooth_hook(TITLE_HOOK_SPRITES);
    for (i32 i = 0; i < 130; i++) game_draw(TITLE_HOOK_SPRITE_DRAW_1, i, 0, sprite, (u32)i);
    smooth_hook(TITLE_HOOK_FLIP);
    const motion_record& r = latest();
    ASSERT_EQ(r.sprite_count, MOTION_MAX_SPRITES);
    EXPECT_EQ(r.pixels_used, 128u);
    EXPECT_EQ(r.sprites[127].x, 127);
    // The two draws past the limit stay in the background where they were drawn.
    EXPECT_EQ(r.background[127], 0);
    EXPECT_EQ(r.background[128], 6);
    EXPECT_EQ(r.background[129], 6);
}

TEST_F(CaptureTest, ADrawIntoAnotherPlaneIsNotRecordedNorRerun) {
    const u32 sprite = put_sprite(0, {6});
    smooth_hook(TITLE_HOOK_SPRITES);
    game_draw(TITLE_HOOK_SPRITE_DRAW_1, 0, 0, sprite, 1);
    m68k_memory[SMOOTH_SCRATCH_PLANE + 50] = 0xEE;  // a re-run would zero the scratch area first
    game_draw(TITLE_HOOK_SPRITE_DRAW_1, 4, 0, sprite, 2, TEST_PLANE + 0x1000);
    const motion_record& r = motion_records[motion_rec];
    EXPECT_EQ(r.sprite_count, 1);
    EXPECT_EQ(r.pixels_used, 1u);
    EXPECT_EQ(m68k_memory[SMOOTH_SCRATCH_PLANE + 50], 0xEE);
}

TEST_F(CaptureTest, APixelBeforeTheScratchPlaneKeepsItsNegativeOffset) {
    const u32 sprite = put_sprite(0, {8, 8});
    memset(m68k_memory + TEST_PLANE, 0x44, SMOOTH_PLANE_BYTES);
    smooth_hook(TITLE_HOOK_SPRITES);
    game_draw(TITLE_HOOK_SPRITE_DRAW_1, -10, 0, sprite, 1);
    smooth_hook(TITLE_HOOK_FLIP);
    const motion_record& r = latest();
    ASSERT_EQ(r.pixels_used, 2u);
    EXPECT_EQ(r.pixel_offsets[0], -10);
    EXPECT_EQ(r.pixel_offsets[1], -9);
    for (u32 o = 0; o < 16; o++) EXPECT_EQ(r.background[o], 0x44) << o;
}

// The frames rotate through the three records; a flip without a frame
// begin, or a frame without a draw, ends the two finished frames.
TEST_F(CaptureTest, RecordsRotateAndABrokenFrameEndsTheFinishedOnes) {
    const u32 sprite = put_sprite(0, {6});
    struct step {
        bool begin;
        int draws;
        i32 latest, prev, rec;
        bool latest_valid, prev_valid;
    };
    const step steps[] = {
        {true, 1, 2, 0, 1, true, false},  {true, 2, 1, 2, 0, true, true},   {true, 1, 0, 1, 2, true, true},
        {false, 0, 0, 1, 2, false, false}, {true, 1, 2, 0, 1, true, false}, {true, 0, 2, 0, 1, false, false},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        const step& s = steps[i];
        field_counter = (u32)(10 * i);
        if (s.begin) smooth_hook(TITLE_HOOK_SPRITES);
        for (int n = 0; n < s.draws; n++) game_draw(TITLE_HOOK_SPRITE_DRAW_1, n, 0, sprite, 1);
        smooth_hook(TITLE_HOOK_FLIP);
        EXPECT_EQ(motion_latest, s.latest) << "step " << i;
        EXPECT_EQ(motion_prev, s.prev) << "step " << i;
        EXPECT_EQ(motion_rec, s.rec) << "step " << i;
        EXPECT_EQ(motion_records[motion_latest].valid, s.latest_valid) << "step " << i;
        EXPECT_EQ(motion_records[motion_prev].valid, s.prev_valid) << "step " << i;
        EXPECT_EQ(motion_capturing, 0);
    }
}

// A plane whose bytes would run past the end of 68000 memory is never
// copied from: the frame is skipped.
TEST_F(CaptureTest, APlaneRunningPastTheEndOfMemoryIsSkipped) {
    const u32 sprite = put_sprite(0, {6});
    for (int frame = 0; frame < 2; frame++) {
        smooth_hook(TITLE_HOOK_SPRITES);
        game_draw(TITLE_HOOK_SPRITE_DRAW_1, 0, 0, sprite, 1);
        smooth_hook(TITLE_HOOK_FLIP);
    }
    ASSERT_EQ(motion_records[motion_prev].valid, 1);
    for (u32 plane : {SMOOTH_PLANE_LIMIT + 1, 0xFFFFF0u, 0x01000000u}) {
        smooth_hook(TITLE_HOOK_SPRITES);
        game_draw(TITLE_HOOK_SPRITE_DRAW_1, 0, 0, sprite, 1, plane);
        smooth_hook(TITLE_HOOK_FLIP);
        EXPECT_EQ(motion_records[motion_latest].valid, 0) << plane;
        EXPECT_EQ(motion_records[motion_prev].valid, 0) << plane;
    }
    // The highest plane that fits is copied.
    smooth_hook(TITLE_HOOK_SPRITES);
    game_draw(TITLE_HOOK_SPRITE_DRAW_1, 0, 0, sprite, 1, SMOOTH_PLANE_LIMIT);
    smooth_hook(TITLE_HOOK_FLIP);
    EXPECT_EQ(motion_records[motion_latest].valid, 1);
}

TEST_F(CaptureTest, SwitchedOffTheHooksOnlyInstallTheCallbacks) {
    const u32 sprite = put_sprite(0, {6});
    smooth_on = 0;
    ASSERT_EQ(video_field_hook, nullptr);
    smooth_hook(0x10F000);  // any address installs them
    EXPECT_EQ(video_field_hook, &smooth_field_callback);
    EXPECT_EQ(video_line_hook, &smooth_line_callback);
    smooth_hook(TITLE_HOOK_SPRITES);
    game_draw(TITLE_HOOK_SPRITE_DRAW_1, 0, 0, sprite, 1);
    smooth_hook(TITLE_HOOK_FLIP);
    EXPECT_EQ(motion_capturing, 0);
    for (const motion_record& r : motion_records) {
        EXPECT_EQ(r.sprite_count, 0);
        EXPECT_EQ(r.valid, 0);
    }
    EXPECT_EQ(motion_latest, 0);
}

// The pixel arrays grow past their first 65,536 entries with the pixels kept.
TEST_F(CaptureTest, ThePixelArraysGrowWithTheirPixels) {
    const u32 sprite = put_sprite(0, std::vector<u8>(1000, 3));
    smooth_hook(TITLE_HOOK_SPRITES);
    for (i32 i = 0; i < 70; i++) game_draw(TITLE_HOOK_SPRITE_DRAW_1, 0, i, sprite, (u32)i);
    smooth_hook(TITLE_HOOK_FLIP);
    const motion_record& r = latest();
    ASSERT_EQ(r.pixels_used, 70000u);
    EXPECT_EQ(r.pixels_allocated, 131072u);
    for (i32 i = 0; i < 70; i++) {
        const motion_sprite& s = r.sprites[i];
        EXPECT_EQ(s.first_pixel, (u32)i * 1000);
        EXPECT_EQ(r.pixel_offsets[s.first_pixel], i * TEST_STRIDE);
        EXPECT_EQ(r.pixel_offsets[s.first_pixel + 999], i * TEST_STRIDE + 999);
    }
}

}  // namespace

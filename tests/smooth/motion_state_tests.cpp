// The switches of the HD build and its "MOTN" chunk: on, off and over with
// the callbacks installed and the window closed at once; the chunk's layout
// and length, round trips, a record without background, the records that
// game draws leave (odd planes among them) loading back as they stand,
// other versions (the standard build's chunk among them), damaged chunks,
// which drop the
// records or fail the load without allocating what the stream does not
// hold, and chunks cut short at every field.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/core.h"
#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "state/state.h"
#include "tests/core/kernel_double.h"
#include "tests/core/param_name.h"
#include "tests/log_capture.h"
#include "tests/smooth/smooth_test_support.h"
#include "tests/state/chunk_bytes.h"
#include "translated/fixture/fixture_translation.h"
#include "video/video.h"

namespace {

// Offsets in a chunk: the header of five words, then the records.
constexpr size_t HEADER = 20;
constexpr size_t SPRITES = 20;                   // in a record
constexpr size_t PIXEL_COUNT = SPRITES + 3072;   // in a record
constexpr size_t LINES = 960 + 240;

size_t record_length(u32 n, bool background) { return 20 + 3072 + 4 + 5 * (size_t)n + 4 + (background ? SMOOTH_PLANE_BYTES : 0) + LINES; }

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override { smooth_test_reset(); }
};

TEST_F(SwitchTest, EverySwitchInstallsTheCallbacks) {
    struct sw {
        const char* name;
        void (*call)();
    };
    const sw switches[] = {
        {"set 1", [] { smooth_set(1); }},   {"set 0", [] { smooth_set(0); }},
        {"toggle", [] { smooth_toggle(); }}, {"available", [] { EXPECT_EQ(smooth_available(), 1); }},
    };
    for (const sw& s : switches) {
        smooth_test_reset();
        s.call();
        EXPECT_EQ(video_field_hook, &smooth_field_callback) << s.name;
        EXPECT_EQ(video_line_hook, &smooth_line_callback) << s.name;
    }
}

TEST_F(SwitchTest, SetAndToggleSwitchAndName) {
    smooth_set(5);
    EXPECT_EQ(smooth_on, 1);
    EXPECT_EQ(smooth_enabled(), 1);
    EXPECT_STREQ(smooth_state_name(), "ON");
    smooth_toggle();
    EXPECT_EQ(smooth_on, 0);
    EXPECT_EQ(smooth_enabled(), 0);
    EXPECT_STREQ(smooth_state_name(), "OFF");
    smooth_toggle();
    EXPECT_EQ(smooth_on, 1);
    smooth_set(-1);
    EXPECT_EQ(smooth_on, 1);
    smooth_set(0);
    EXPECT_EQ(smooth_on, 0);
}

// Switching off drops the frames and closes the window at once; on again,
// interpolation needs two new frames.
TEST_F(SwitchTest, SwitchingOffClosesTheWindowAndDropsTheFrames) {
    for (void (*off)() : {+[] { smooth_set(0); }, +[] { smooth_toggle(); }}) {
        smooth_test_reset();
        make_frame(motion_prev, 0, {{0, 1, 0, 0, {{500, 9}}}});
        make_frame(motion_latest, 2, {{0, 1, 2, 0, {{500, 9}}}});
        field_counter = 2;
        smooth_field_callback();
        ASSERT_EQ(plane_window_data, smooth_plane);
        motion_capturing = 1;
        off();
        EXPECT_EQ(plane_window_data, nullptr);
        EXPECT_EQ(smooth_output_active, 0);
        EXPECT_EQ(motion_capturing, 0);
        for (const motion_record& r : motion_records) EXPECT_EQ(r.valid, 0);
        smooth_set(1);
        smooth_field_callback();
        EXPECT_EQ(plane_window_data, nullptr);
    }
}

class MotionChunkTest : public ::testing::Test {
protected:
    void SetUp() override { smooth_test_reset(); }
    // Three finished frames with 2, 3 and 1 pixels, line addresses, and a
    // frame being recorded in the third record.
    void busy_records() {
        make_frame(0, 30, {{0, 1, 5, 6, {{10, 1}, {-3, 2}}}});
        make_frame(1, 27, {{1, 2, 7, 8, {{20, 3}, {21, 4}, {148000, 5}}}, {0, 9, 1, 1, {}}});
        make_frame(2, 33, {{0, 3, 9, 9, {{30, 6}}}}, 320, 0x300000);
        for (motion_record& r : motion_records) {
            r.background[7] = (u8)r.field;
            r.line_value[4] = r.field * 1000;
            r.line_set[4] = 1;
        }
        motion_latest = 1;
        motion_prev = 0;
        motion_rec = 2;
        motion_capturing = 1;
    }
    std::vector<u8> save() { return chunk_save(smooth_sync_state); }
    i32 load(std::vector<u8> bytes) { return chunk_load(std::move(bytes), smooth_sync_state); }
    void expect_reset(const char* what) {
        EXPECT_EQ(motion_rec, 2) << what;
        EXPECT_EQ(motion_latest, 0) << what;
        EXPECT_EQ(motion_prev, 1) << what;
        EXPECT_EQ(motion_capturing, 0) << what;
        for (const motion_record& r : motion_records) {
            EXPECT_EQ(r.valid, 0) << what;
            EXPECT_EQ(r.sprite_count, 0) << what;
            EXPECT_EQ(r.pixels_used, 0u) << what;
        }
    }
};

TEST_F(MotionChunkTest, LayoutAndLength) {
    busy_records();
    const std::vector<u8> bytes = save();
    ASSERT_EQ(bytes.size(), HEADER + record_length(2, true) + record_length(3, true) + record_length(1, true));
    // 20 + 3 x (20 + 3,072 + 4 + 4 + 144,768 + 960 + 240) + 5 x n
    EXPECT_EQ(bytes.size(), 20 + 3 * (20 + 3072 + 4 + 4 + 144768 + 960 + 240) + 5 * 6u);
    EXPECT_EQ(chunk_word(bytes, 0), 1u);
    EXPECT_EQ(chunk_word(bytes, 4), 1u);   // latest
    EXPECT_EQ(chunk_word(bytes, 8), 0u);   // previous
    EXPECT_EQ(chunk_word(bytes, 12), 2u);  // recording
    EXPECT_EQ(chunk_word(bytes, 16), 1u);  // capturing
    const size_t r0 = HEADER;
    EXPECT_EQ(chunk_word(bytes, r0), 1u);
    EXPECT_EQ(chunk_word(bytes, r0 + 4), 30u);
    EXPECT_EQ(chunk_word(bytes, r0 + 8), TEST_PLANE);
    EXPECT_EQ(chunk_word(bytes, r0 + 12), (u32)TEST_STRIDE);
    EXPECT_EQ(chunk_word(bytes, r0 + 16), 1u);
    EXPECT_EQ(chunk_word(bytes, r0 + SPRITES + 8), 5u);  // x of the first sprite
    EXPECT_EQ(chunk_word(bytes, r0 + PIXEL_COUNT), 2u);
    EXPECT_EQ(chunk_word(bytes, r0 + PIXEL_COUNT + 8), (u32)-3);
    EXPECT_EQ(bytes.at(r0 + PIXEL_COUNT + 12), 1);
    EXPECT_EQ(bytes.at(r0 + PIXEL_COUNT + 13), 2);
    EXPECT_EQ(chunk_word(bytes, r0 + PIXEL_COUNT + 14), 1u);  // has background
    EXPECT_EQ(bytes.at(r0 + PIXEL_COUNT + 18 + 7), 30);
    EXPECT_EQ(chunk_word(bytes, r0 + PIXEL_COUNT + 18 + SMOOTH_PLANE_BYTES + 16), 30000u);  // line 4
}

TEST_F(MotionChunkTest, RoundTripGivesTheSameRecordsAndBytes) {
    busy_records();
    const std::vector<u8> bytes = save();
    motion_records_reset();
    for (motion_record& r : motion_records) memset(r.background, 0, SMOOTH_PLANE_BYTES);
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(motion_latest, 1);
    EXPECT_EQ(motion_capturing, 1);
    const motion_record& r = motion_records[1];
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.field, 27);
    ASSERT_EQ(r.sprite_count, 2);
    EXPECT_EQ(r.sprites[0].kind, 1);
    EXPECT_EQ(r.sprites[1].key, 9);
    ASSERT_EQ(r.pixels_used, 3u);
    EXPECT_EQ(r.pixel_offsets[2], 148000);
    EXPECT_EQ(r.pixel_values[2], 5);
    EXPECT_EQ(r.background[7], 27);
    EXPECT_EQ(motion_records[2].stride, 320);
    EXPECT_EQ(motion_records[2].plane, 0x300000u);
    EXPECT_EQ(save(), bytes);
}

// A record never finished has no background in the chunk and comes back
// invalid; a load of more pixels than a record holds gives arrays of exactly
// that many.
TEST_F(MotionChunkTest, ARecordWithoutBackgroundComesBackInvalid) {
    busy_records();
    motion_records[2].valid = 0;
    const std::vector<u8> bytes = save();
    EXPECT_EQ(bytes.size(), HEADER + record_length(2, true) + record_length(3, true) + record_length(1, false));
    EXPECT_EQ(chunk_word(bytes, bytes.size() - LINES - 4), 0u);
    motion_records[2].valid = 1;
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(motion_records[2].valid, 0);
    EXPECT_EQ(motion_records[2].pixels_used, 1u);
    EXPECT_EQ(motion_records[0].valid, 1);
}

TEST_F(MotionChunkTest, LoadingMorePixelsGrowsTheArraysToExactlyThat) {
    std::vector<test_pixel> many(300);
    for (size_t i = 0; i < many.size(); i++) many[i] = {(i32)i, 1};
    busy_records();
    make_frame(0, 30, {{0, 1, 5, 6, many}});
    const std::vector<u8> bytes = save();
    smooth_test_reset();
    // A record whose arrays are smaller than the chunk's pixels.
    motion_record& r = motion_records[0];
    r.pixels_allocated = 2;
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(r.pixels_allocated, 300u);
    EXPECT_EQ(r.pixel_offsets[299], 299);
}

// Version 2, and the standard build's chunk of one u32 0 (version 0): the
// records are dropped, nothing more is read, and the load goes on.
TEST_F(MotionChunkTest, OtherVersionsDropTheRecords) {
    for (u32 version : {0u, 2u, 0xFFFFFFFFu}) {
        busy_records();
        std::vector<u8> bytes = version == 0 ? std::vector<u8>(4, 0) : save();
        chunk_put_word(bytes, 0, version);
        state_stream stream{};
        stream.data = bytes.data();
        stream.size = bytes.size();
        state_stream_reset(&stream, 1, 0);
        smooth_sync_state(&stream);
        EXPECT_EQ(stream.error, 0) << version;
        EXPECT_EQ(stream.pos, 4u) << version;
        EXPECT_EQ(motion_capturing, 0) << version;
        for (const motion_record& r : motion_records) EXPECT_EQ(r.valid, 0) << version;
    }
}

// A state captured with interpolation on and loaded while it is off keeps
// its records unused until interpolation is switched on again.
TEST_F(MotionChunkTest, LoadedWhileOffTheRecordsWaitUnused) {
    make_frame(motion_prev, 0, {{0, 1, 0, 0, {{500, 9}}}});
    make_frame(motion_latest, 2, {{0, 1, 2, 0, {{500, 9}}}});
    const std::vector<u8> bytes = save();
    smooth_set(0);
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(motion_records[motion_latest].valid, 1);
    field_counter = 2;
    smooth_field_callback();
    EXPECT_EQ(plane_window_data, nullptr);
    EXPECT_EQ(smooth_on, 0);
    smooth_on = 1;
    smooth_field_callback();
    EXPECT_EQ(plane_window_data, smooth_plane);
}

// ---- states the capture reaches ----

// Game frames drawn through the title hook's addresses on the fixture's
// draw_sprite, as the game's draw call leaves its stack; the plane is the
// draw's own argument.
constexpr u32 CAPTURE_SPRITE = 0x20000, CAPTURE_STACK = 0x7000;
void capture_frame(u32 plane, bool flip) {
    smooth_hook(TITLE_HOOK_SPRITES);
    m68k.a[7] = CAPTURE_STACK;
    for (u32 value : {CAPTURE_SPRITE, plane, 2u, 3u}) {
        m68k.a[7] -= 4;
        m68k_write32(m68k.a[7], value);
    }
    m68k.a[1] = FX_DRAW_SPRITE;
    m68k.d[0] = 5 << 2;
    smooth_hook(TITLE_HOOK_SPRITE_DRAW_1);
    if (flip) smooth_hook(TITLE_HOOK_FLIP);
}
void two_good_frames() {
    capture_frame(TEST_PLANE, true);
    capture_frame(TEST_PLANE, true);
}

struct capture_case {
    const char* name;
    void (*play)();
    u32 recording_plane;  // what the record being filled holds afterwards
};
void PrintTo(const capture_case& c, std::ostream* os) { *os << c.name; }

const capture_case capture_cases[] = {
    {"two finished frames", two_good_frames, 0},
    {"a frame being drawn", [] { two_good_frames(); capture_frame(TEST_PLANE, false); }, TEST_PLANE},
    {"a frame being drawn into a plane past the end of memory",
     [] { two_good_frames(); capture_frame(0xFFFFF0, false); }, 0xFFFFF0},
    {"a frame being drawn into a plane above 24 bits",
     [] { two_good_frames(); capture_frame(0xFF000000, false); }, 0xFF000000},
    {"a frame skipped for its plane past the end of memory",
     [] { two_good_frames(); capture_frame(SMOOTH_PLANE_LIMIT + 1, true); }, SMOOTH_PLANE_LIMIT + 1},
};

class MotionCaptureStateTest : public MotionChunkTest, public ::testing::WithParamInterface<capture_case> {
protected:
    void SetUp() override {
        test_machine_reset();
        smooth_test_reset();
        m68k_write32(CAPTURE_SPRITE, 0x5000);
        m68k_write32(CAPTURE_SPRITE + 4, 0x5000 + (u32)TEST_STRIDE);
        m68k_write16(CAPTURE_SPRITE + 8, 0);  // one byte
        m68k_write8(CAPTURE_SPRITE + FX_DRAW_SPRITE_DATA, 7);
    }
};

TEST_P(MotionCaptureStateTest, LoadsBackAsTheCaptureLeftIt) {
    const capture_case& c = GetParam();
    c.play();
    ASSERT_EQ(motion_records[motion_rec].plane, c.recording_plane);
    const i32 latest = motion_latest, latest_valid = motion_records[motion_latest].valid;
    const std::vector<u8> bytes = save();
    motion_records_reset();
    log_capture capture;
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(motion_latest, latest);
    EXPECT_EQ(motion_records[motion_latest].valid, latest_valid);
    EXPECT_EQ(motion_records[motion_rec].plane, c.recording_plane);
    EXPECT_EQ(save(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Draws, MotionCaptureStateTest, ::testing::ValuesIn(capture_cases),
                         [](const auto& info) { return param_name(info.param.name); });

struct damage_case {
    const char* name;
    size_t offset;  // of a word in the busy chunk
    u32 value;
};

class MotionDamageTest : public MotionChunkTest, public ::testing::WithParamInterface<damage_case> {};

// Values the capture never writes: the load goes on, the records are
// dropped, and nothing reads outside an array afterwards.
TEST_P(MotionDamageTest, DamagedValuesDropTheRecords) {
    const damage_case& c = GetParam();
    busy_records();
    std::vector<u8> bytes = save();
    chunk_put_word(bytes, c.offset, c.value);
    ASSERT_EQ(load(bytes), 0);
    expect_reset(c.name);
    // Recording and interpolating go on safely.
    field_counter = 40;
    smooth_field_callback();
    EXPECT_EQ(plane_window_data, nullptr);
}

constexpr size_t R0 = HEADER, R1 = HEADER + 20 + 3072 + 4 + 10 + 4 + 144768 + LINES;
INSTANTIATE_TEST_SUITE_P(
    Damage, MotionDamageTest,
    ::testing::Values(damage_case{"latest index 3", 4, 3}, damage_case{"previous index -1", 8, 0xFFFFFFFF},
                      damage_case{"recording equal to latest", 12, 1}, damage_case{"capturing 2", 16, 2},
                      damage_case{"sprite count 129", R0 + 16, 129},
                      damage_case{"sprite count -1", R0 + 16, 0xFFFFFFFF},
                      damage_case{"first pixel past the record", R0 + SPRITES + 16, 2},
                      damage_case{"pixel count past the record", R1 + SPRITES + 20, 4},
                      damage_case{"pixel count wrapping 32 bits", R1 + SPRITES + 24 + 20, 0xFFFFFFFF},
                      damage_case{"plane past the end of memory", R0 + 8, SMOOTH_PLANE_LIMIT + 1},
                      damage_case{"plane of 0 in a finished frame", R1 + 8, 0}),
    [](const auto& info) { return param_name(info.param.name); });

// Counts that claim more than the stream holds fail the load before
// anything is allocated for them.
TEST_F(MotionChunkTest, ACountBeyondTheStreamFailsWithoutAllocating) {
    busy_records();
    std::vector<u8> bytes = save();
    chunk_put_word(bytes, R0 + PIXEL_COUNT, 0x40000000);
    const u32 allocated = motion_records[0].pixels_allocated;
    EXPECT_EQ(load(bytes), 1);
    EXPECT_EQ(motion_records[0].pixels_allocated, allocated);
    expect_reset("pixel count");
}

// A chunk cut short anywhere fails the load and leaves records that are
// safe to use.
TEST_F(MotionChunkTest, ACutChunkFailsTheLoad) {
    busy_records();
    const std::vector<u8> bytes = save();
    const size_t record = record_length(2, true);
    const size_t cuts[] = {0,
                           3,
                           HEADER - 1,
                           HEADER + 10,
                           HEADER + PIXEL_COUNT + 2,
                           HEADER + PIXEL_COUNT + 8,
                           HEADER + PIXEL_COUNT + 16,
                           HEADER + PIXEL_COUNT + 18 + 1000,
                           HEADER + record - 1,
                           HEADER + record + 3000,
                           bytes.size() - 1};
    for (size_t cut : cuts) {
        busy_records();
        EXPECT_EQ(load(std::vector<u8>(bytes.begin(), bytes.begin() + (long)cut)), 1) << cut;
        if (cut >= 4) expect_reset("cut");
        field_counter = 40;
        smooth_field_callback();
        EXPECT_EQ(plane_window_data, nullptr) << cut;
    }
}

}  // namespace

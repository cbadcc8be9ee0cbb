// The standard build's sprite interpolation: unavailable and off whatever
// the switches are asked, the title hook's sprite addresses do nothing and
// leave the video callbacks empty, and its "MOTN" chunk is one u32 0, which
// also reads an HD build's chunk as one word without an error.
#include <gtest/gtest.h>

#include <vector>

#include "smooth/smooth.h"
#include "state/state.h"
#include "tests/state/chunk_bytes.h"
#include "video/video.h"

namespace {

TEST(SmoothStubs, TheSwitchesChangeNothing) {
    const i32 on = smooth_on;
    EXPECT_EQ(smooth_available(), 0);
    smooth_set(0);
    smooth_toggle();
    EXPECT_EQ(smooth_on, on);
    EXPECT_EQ(smooth_enabled(), 0);
    EXPECT_STREQ(smooth_state_name(), "OFF");
    for (u32 address : {TITLE_HOOK_SPRITES, TITLE_HOOK_SPRITE_DRAW_1, TITLE_HOOK_SPRITE_DRAW_2, TITLE_HOOK_SHADOW_DRAW,
                        TITLE_HOOK_FLIP})
        smooth_hook(address);
    EXPECT_EQ(video_field_hook, nullptr);
    EXPECT_EQ(video_line_hook, nullptr);
    EXPECT_EQ(plane_window_data, nullptr);
}

TEST(SmoothStubs, TheChunkIsOneZeroWord) {
    EXPECT_EQ(chunk_save(smooth_sync_state), std::vector<u8>(4, 0));
}

TEST(SmoothStubs, AnHdChunkIsReadAsOneWord) {
    // The head of an HD chunk: version 1, its indices, and more bytes after.
    std::vector<u8> hd(20 + 3 * 150000, 0xA5);
    chunk_put_word(hd, 0, 1);
    state_stream stream{};
    stream.data = hd.data();
    stream.size = hd.size();
    state_stream_reset(&stream, 1, 0);
    smooth_sync_state(&stream);
    EXPECT_EQ(stream.error, 0);
    EXPECT_EQ(stream.pos, 4u);
    EXPECT_EQ(chunk_load(std::vector<u8>(4, 0), smooth_sync_state), 0);
    EXPECT_EQ(chunk_load(std::vector<u8>(3, 0), smooth_sync_state), 1);
}

}  // namespace

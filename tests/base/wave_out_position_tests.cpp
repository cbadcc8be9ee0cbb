// A device position in bytes, carried on as frames: however the readings
// cut the bytes, including between the bytes of a frame, the frames are
// the whole frames among all the bytes played, and they run on past 2^30
// where the bytes wrap at 2^32.
#include <gtest/gtest.h>

#include "base/wave_out.h"
#include "tests/core/param_name.h"

namespace {

struct position_case {
    const char* what;
    u32 start;         // the bytes at the open, where the count of frames is 0
    u32 step;          // bytes played between two readings
    int readings;
    u32 frames_after;  // at the last reading
};
void PrintTo(const position_case& c, std::ostream* os) { *os << c.what; }

const position_case position_cases[] = {
    {"whole frames", 0, 4, 1000, 1000},
    // Read a byte or three at a time, a carry that dropped the part frame
    // at each reading would never count one.
    {"every byte", 0, 1, 4001, 1000},
    {"three bytes at a time", 0, 3, 1000, 750},
    {"a buffer's bytes less one at a time", 0, WAVE_BUFFER_BYTES - 1, 4, (4 * WAVE_BUFFER_BYTES - 4) / 4},
    // The bytes wrap at 2^32 (2^30 frames); the frames run on.
    {"across the wrap of the bytes", 0xFFFFFFF0, 7, 10, 17},
    {"past 2^30 frames", 0, 0x7FFFFFFF, 3, 0x5FFFFFFF},
};

class WaveOutPosition : public ::testing::TestWithParam<position_case> {};

TEST_P(WaveOutPosition, CountsTheWholeFramesOfEveryBytePlayed) {
    const position_case& c = GetParam();
    wave_out_byte_position p = {c.start, 0};
    u32 bytes = c.start;
    u64 played = 0;
    u32 frames = 0;
    for (int i = 0; i < c.readings; i++) {
        bytes += c.step;
        played += c.step;
        frames = wave_out_frames_of_bytes(&p, bytes);
        ASSERT_EQ(frames, (u32)(played / 4)) << "reading " << i;
    }
    EXPECT_EQ(frames, c.frames_after);
    // A reading of the same bytes again adds nothing.
    EXPECT_EQ(wave_out_frames_of_bytes(&p, bytes), frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveOutPosition, ::testing::ValuesIn(position_cases),
                         [](const ::testing::TestParamInfo<position_case>& info) { return param_name(info.param.what); });

}  // namespace

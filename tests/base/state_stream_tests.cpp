// The checks a chunk makes while it loads: the bytes the stream still holds
// and the range of a loaded value, with the one line of a refused load.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/state_stream.h"
#include "tests/core/param_name.h"
#include "tests/log_capture.h"

namespace {

// A stream that loads size bytes, read up to pos.
struct loaded_stream {
    state_stream s{};
    loaded_stream(u64 size, u64 pos) {
        state_stream_reset(&s, 0, 0);
        for (u64 i = 0; i < size; i++) {
            u8 b = (u8)i;
            state_stream_bytes(&s, &b, 1);
        }
        state_stream_reset(&s, 1, 0);
        s.pos = pos;
    }
    ~loaded_stream() { free(s.data); }
};

struct left_case {
    const char* what;
    u64 size, pos;
    i32 error;
    u64 left;
};

const left_case left_cases[] = {
    {"at the start", 16, 0, 0, 16},
    {"part way", 16, 5, 0, 11},
    {"at the end", 16, 16, 0, 0},
    {"past the end", 16, 17, 0, 0},
    {"after an error", 16, 5, 1, 0},
    {"empty", 0, 0, 0, 0},
};

class StreamLeftTest : public ::testing::TestWithParam<left_case> {};

TEST_P(StreamLeftTest, CountsWhatALoadCanStillRead) {
    const left_case& c = GetParam();
    loaded_stream l(c.size, c.pos);
    l.s.error = c.error;
    EXPECT_EQ(state_stream_left(&l.s), c.left);
}

INSTANTIATE_TEST_SUITE_P(Positions, StreamLeftTest, ::testing::ValuesIn(left_cases),
                         [](const ::testing::TestParamInfo<left_case>& info) { return param_name(info.param.what); });

TEST(StreamRangeTest, ValuesAtBothEndsPassWithoutALine) {
    loaded_stream l(4, 0);
    log_capture log;
    EXPECT_TRUE(state_stream_in_range(&l.s, "video", "plane", 0, 0, 1));
    EXPECT_TRUE(state_stream_in_range(&l.s, "video", "plane", 1, 0, 1));
    EXPECT_TRUE(state_stream_in_range(&l.s, "audio", "sample", INT64_MIN, INT64_MIN, INT64_MAX));
    EXPECT_EQ(l.s.error, 0);
    EXPECT_TRUE(log.lines().empty());
}

// The first refusal names the part, the field and the range; later ones of
// the same load only keep the error.
TEST(StreamRangeTest, FirstRefusalOfALoadLogsOneLineAndSetsError) {
    loaded_stream l(4, 0);
    log_capture log;
    EXPECT_FALSE(state_stream_in_range(&l.s, "FMV", "bit buffer mode", 3, 1, 2));
    EXPECT_FALSE(state_stream_in_range(&l.s, "FMV", "attenuation", -1, 0, 255));
    EXPECT_TRUE(state_stream_in_range(&l.s, "FMV", "attenuation", 5, 0, 255));
    EXPECT_EQ(l.s.error, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "save state: FMV bit buffer mode is 3, outside 1..2");
}

}  // namespace

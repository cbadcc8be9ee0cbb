// The "MOTN" chunk inside whole states of the standard build: always one
// u32 0, and an HD state's chunk, records and all, is read as that one word
// with the container passing over the rest.
#include "tests/smooth/container_fixture.h"

#include "smooth/smooth.h"

namespace {

TEST_F(MotionContainerTest, EveryChunkIsOneZeroWord) {
    EXPECT_EQ(motion_payload(capture()), std::vector<u8>(4, 0));
}

TEST_F(MotionContainerTest, AnHdStateLoads) {
    // An HD chunk: version 1, the indices, and three records with their
    // backgrounds, as the HD build writes them.
    std::vector<u8> hd(20 + 3 * (20 + 3072 + 4 + 4 + 144768 + 1200), 0x5A);
    hd[0] = 1;
    hd[1] = hd[2] = hd[3] = 0;
    const std::vector<u8> s = with_motion(capture(), hd);
    m68k.d[3] = 0;
    ASSERT_EQ(restore(s), 0);
    EXPECT_EQ(m68k.d[3], 0x12345678u);
    EXPECT_EQ(video_field_hook, nullptr);
}

}  // namespace

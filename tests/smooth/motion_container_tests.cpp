// The "MOTN" chunk inside whole states of the HD build: the records travel
// with the state; a state without the chunk leaves them as they are (and a
// latest frame ahead of the field interpolates nothing); the standard
// build's chunk of one u32 0 and a chunk of version 2 drop them, and the
// rest of the state loads.
#include "tests/smooth/container_fixture.h"

#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "tests/smooth/smooth_test_support.h"

namespace {

class HdMotionContainerTest : public MotionContainerTest {
protected:
    void SetUp() override {
        MotionContainerTest::SetUp();
        smooth_test_reset();
        make_frame(motion_prev, 50, {{0, 1, 0, 0, {{500, 9}}}});
        make_frame(motion_latest, 52, {{0, 1, 2, 0, {{500, 9}}}});
    }
};

TEST_F(HdMotionContainerTest, TheRecordsTravelWithTheState) {
    const std::vector<u8> s = capture();
    EXPECT_EQ(motion_payload(s).size(), 20 + 2 * (20 + 3072 + 4 + 5 + 4 + 144768 + 1200) + (20 + 3072 + 4 + 4 + 1200));
    smooth_set(0);
    smooth_set(1);
    m68k.d[3] = 0;
    ASSERT_EQ(restore(s), 0);
    EXPECT_EQ(m68k.d[3], 0x12345678u);
    EXPECT_EQ(motion_records[motion_latest].valid, 1);
    EXPECT_EQ(motion_records[motion_prev].valid, 1);
    field_counter = 52;
    smooth_field_callback();
    EXPECT_EQ(plane_window_data, smooth_plane);
}

TEST_F(HdMotionContainerTest, AStateWithoutTheChunkLeavesTheRecords) {
    const std::vector<u8> s = with_motion(capture(), {}, true);
    make_frame(motion_prev, 900, {{0, 1, 0, 0, {{500, 9}}}});
    make_frame(motion_latest, 902, {{0, 1, 2, 0, {{500, 9}}}});
    m68k.d[3] = 0;
    ASSERT_EQ(restore(s), 0);
    EXPECT_EQ(m68k.d[3], 0x12345678u);
    EXPECT_EQ(motion_records[motion_latest].field, 902);
    EXPECT_EQ(motion_records[motion_latest].valid, 1);
    // The loaded field count lies before the kept frames: nothing is drawn.
    smooth_field_callback();
    EXPECT_EQ(plane_window_data, nullptr);
}

TEST_F(HdMotionContainerTest, AStandardStateOrVersion2DropsTheRecords) {
    const std::vector<u8> own = capture();
    std::vector<u8> version2 = motion_payload(own);
    version2[0] = 2;
    for (const std::vector<u8>& payload : {std::vector<u8>(4, 0), version2}) {
        make_frame(motion_prev, 50, {{0, 1, 0, 0, {{500, 9}}}});
        make_frame(motion_latest, 52, {{0, 1, 2, 0, {{500, 9}}}});
        m68k.d[3] = 0;
        ASSERT_EQ(restore(with_motion(own, payload)), 0);
        EXPECT_EQ(m68k.d[3], 0x12345678u);
        for (const motion_record& r : motion_records) EXPECT_EQ(r.valid, 0);
    }
}

// A damaged chunk inside a state: refused values drop the records and the
// state loads; a count past the chunk's end fails the load part way.
TEST_F(HdMotionContainerTest, DamagedChunksDropTheRecordsOrFailTheLoad) {
    const std::vector<u8> own = capture();
    std::vector<u8> bad_index = motion_payload(own);
    bad_index[4] = 7;  // latest
    ASSERT_EQ(restore(with_motion(own, bad_index)), 0);
    for (const motion_record& r : motion_records) EXPECT_EQ(r.valid, 0);
    EXPECT_EQ(log_count("sprite interpolation chunk has a record index outside 0..2"), 1);
    std::vector<u8> cut = motion_payload(own);
    cut.resize(cut.size() / 2);
    EXPECT_EQ(restore(with_motion(own, cut)), -2);
}

}  // namespace

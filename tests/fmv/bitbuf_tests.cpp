// The bit buffer: bit reads at the edges of the held data, start codes that
// straddle writes, the end mark and its rule, discarding, growth, and the
// code-tree walk with bits that are not held.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fmv/bitbuf.h"
#include "tests/core/param_name.h"

namespace {

struct buffer {
    bit_buffer* b;
    explicit buffer(std::vector<u8> bytes, u64 capacity = 16) : b(bitbuf_create(capacity)) {
        bitbuf_write(b, bytes.data(), bytes.size());
    }
    ~buffer() { bitbuf_destroy(b); }
    void write(std::vector<u8> bytes) { bitbuf_write(b, bytes.data(), bytes.size()); }
    void end() { b->end_length = b->length; }
};

TEST(BitbufRead, TakesBitsMostSignificantFirstAcrossBytes) {
    buffer t({0xA5, 0x3C, 0xFF, 0x01, 0x80});
    EXPECT_EQ(bitbuf_read(t.b, 3), 0x5u);    // 101
    EXPECT_EQ(bitbuf_read(t.b, 7), 0x14u);   // 0010100 across the first byte's end
    EXPECT_EQ(bitbuf_read(t.b, 0), 0u);
    EXPECT_EQ(t.b->read_pos, 10u);
    EXPECT_EQ(bitbuf_read(t.b, 30), 0x3CFF0180u);
    EXPECT_EQ(t.b->read_pos, 40u);
}

struct bits_case {
    const char* description;
    int held_bits;  // unread bits held before a 32-bit read
    bool reads;
};

class BitbufEdge : public ::testing::TestWithParam<bits_case> {};

TEST_P(BitbufEdge, AThirtyTwoBitReadNeedsThirtyTwoBits) {
    const bits_case& c = GetParam();
    // Five bytes held; skip 40 - held_bits of them first.
    buffer t({0x12, 0x34, 0x56, 0x78, 0x9A});
    u32 skip = 40 - c.held_bits;
    bitbuf_read(t.b, skip);
    u64 before = t.b->read_pos;
    u32 value = bitbuf_read(t.b, 32);
    if (c.reads) {
        EXPECT_EQ(t.b->read_pos, before + 32);
        EXPECT_EQ(value, (u32)(0x123456789Aull >> (c.held_bits - 32)));
    } else {
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(t.b->read_pos, before);
        EXPECT_EQ(t.b->ended, 0u);  // no end mark: more data may come
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BitbufEdge,
                         ::testing::Values(bits_case{"exactly 32 held", 32, true}, bits_case{"31 held", 31, false},
                                           bits_case{"33 held", 33, true}),
                         [](const auto& info) { return param_name(info.param.description); });

TEST(BitbufStartCode, IsReportedOnlyWithAByteAfterIt) {
    buffer t({0x47, 0x00, 0x00, 0x01, 0xB3});
    EXPECT_EQ(bitbuf_next_start_code(t.b), -1);
    EXPECT_EQ(t.b->read_pos, 8u);  // stopped at the code's first byte
    t.write({0x10});  // the write drops the byte already passed over
    EXPECT_EQ(bitbuf_next_start_code(t.b), 0xB3);
    EXPECT_EQ(t.b->read_pos, 8u * 4);
}

TEST(BitbufStartCode, IsFoundWhenItsBytesComeInSeparateWrites) {
    buffer t({0x00});
    EXPECT_EQ(bitbuf_next_start_code(t.b), -1);
    t.write({0x00});
    t.write({0x01, 0x00});
    EXPECT_EQ(bitbuf_next_start_code(t.b), -1);
    t.write({0xFF});
    EXPECT_EQ(bitbuf_next_start_code(t.b), 0x00);
}

TEST(BitbufStartCode, SearchAlignsToAByteFirst) {
    // 00 00 01 00 from bit 4 on is not byte aligned, so not a start code.
    buffer t({0xF0, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0xB8, 0x00});
    bitbuf_read(t.b, 1);
    EXPECT_EQ(bitbuf_next_start_code(t.b), 0xB8);
    EXPECT_EQ(t.b->read_pos, 8u * 8);
}

TEST(BitbufStartCode, FindPassesOverOtherCodes) {
    buffer t({0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x01, 0xB8, 0x00, 0x00, 0x01, 0x00, 0x99});
    EXPECT_EQ(bitbuf_find_start_code(t.b, 0x00), 0x00);
    EXPECT_EQ(t.b->read_pos, 8u * 12);
    EXPECT_EQ(bitbuf_find_start_code(t.b, 0xB3), -1);
}

TEST(BitbufEndMark, SetsEndedWhenATestFailsAtTheMarkAndAWriteClearsBoth) {
    buffer t({0xAB});
    t.end();
    EXPECT_EQ(bitbuf_has(t.b, 8), 1);
    EXPECT_EQ(t.b->ended, 0u);
    EXPECT_EQ(bitbuf_has(t.b, 9), 0);
    EXPECT_EQ(t.b->ended, 1u);
    t.write({0xCD});
    EXPECT_EQ(t.b->end_length, 0u);
    EXPECT_EQ(t.b->ended, 0u);
}

TEST(BitbufEndMark, SearchesAndSkipsRunningOutAtTheMarkSetEnded) {
    {
        buffer t({0x00, 0x00, 0x01});
        t.end();
        EXPECT_EQ(bitbuf_next_start_code(t.b), -1);
        EXPECT_EQ(t.b->ended, 1u);
    }
    {
        buffer t({0x00, 0x00});
        t.end();
        EXPECT_EQ(bitbuf_skip_bytes(t.b, 0x00), 2u);
        EXPECT_EQ(t.b->ended, 1u);
    }
    {
        buffer t({0x00, 0x07});  // stops at a different byte: not out of data
        t.end();
        EXPECT_EQ(bitbuf_skip_bytes(t.b, 0x00), 1u);
        EXPECT_EQ(t.b->ended, 0u);
    }
}

TEST(BitbufEndMark, MovesDownWithDiscardedBytesSoTheEndIsStillReached) {
    buffer t({1, 2, 3, 4, 5, 6});
    t.end();
    bitbuf_read(t.b, 20);  // two whole bytes and half of the third
    bitbuf_discard_read_bytes(t.b);
    EXPECT_EQ(t.b->length, 4u);
    EXPECT_EQ(t.b->end_length, 4u);
    bitbuf_read(t.b, 28);
    EXPECT_FALSE(bitbuf_has(t.b, 1));
    EXPECT_EQ(t.b->ended, 1u);
    EXPECT_TRUE(bitbuf_consumed(t.b));
}

TEST(BitbufDiscard, KeepsAPartlyReadByteAndItsBitOffset) {
    buffer t({0x11, 0x22, 0x3C});
    bitbuf_read(t.b, 18);
    bitbuf_discard_read_bytes(t.b);
    EXPECT_EQ(t.b->length, 1u);
    EXPECT_EQ(t.b->read_pos, 2u);
    EXPECT_EQ(bitbuf_read(t.b, 6), 0x3Cu);
}

TEST(BitbufDiscard, EmptiesTheBufferWhenEverythingWasRead) {
    buffer t({0x11, 0x22});
    bitbuf_read(t.b, 16);
    bitbuf_discard_read_bytes(t.b);
    EXPECT_EQ(t.b->length, 0u);
    EXPECT_EQ(t.b->read_pos, 0u);
}

TEST(BitbufWrite, DropsReadBytesFirstOnlyWhenAsked) {
    buffer t({0x11, 0x22, 0x33});
    bitbuf_read(t.b, 16);
    t.b->discard_read = 0;
    t.write({0x44});
    EXPECT_EQ(t.b->length, 4u);
    t.b->discard_read = 1;
    t.write({0x55});
    EXPECT_EQ(t.b->length, 3u);
    EXPECT_EQ(bitbuf_read(t.b, 24), 0x334455u);
}

TEST(BitbufWrite, GrowsByDoublingAsOftenAsNeededInOneGo) {
    buffer t({}, 16);
    std::vector<u8> data(100);
    for (size_t i = 0; i < data.size(); i++) data[i] = (u8)i;
    EXPECT_EQ(bitbuf_write(t.b, data.data(), data.size()), 100u);
    EXPECT_EQ(t.b->capacity, 128u);
    EXPECT_EQ(bitbuf_read(t.b, 8), 0u);
    for (int i = 0; i < 3; i++) bitbuf_read(t.b, 32);
    EXPECT_EQ(bitbuf_read(t.b, 8), 13u);
}

// A long stream through a buffer of 256 KiB that first grows and then
// stays: the held bytes, the capacity (doubled when a write does not fit,
// the number a save state holds) and the count of dropped bytes follow a
// plain model of the stream through every move of the bytes to the
// block's front.
TEST(BitbufWrite, HoldsTheStreamsUnreadBytesAcrossGrowthAndMoves) {
    buffer t({}, 0x40000);
    std::vector<u8> unread;  // the model: bytes written and not yet dropped
    u64 capacity = 0x40000, written = 0, dropped = 0;
    u32 seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int step = 0; step < 3000; step++) {
        // Writes of up to 6 KiB; reads of up to 4 KiB, fewer while the
        // buffer grows to about 900 KiB in the first thousand steps.
        std::vector<u8> data(next() % 6144);
        for (u8& byte : data) byte = (u8)(written++ * 7 + 3);
        dropped += t.b->read_pos / 8;
        unread.erase(unread.begin(), unread.begin() + (ptrdiff_t)(t.b->read_pos / 8));
        while (capacity - unread.size() < data.size()) capacity *= 2;
        unread.insert(unread.end(), data.begin(), data.end());
        ASSERT_EQ(bitbuf_write(t.b, data.data(), data.size()), data.size());
        ASSERT_EQ(t.b->length, unread.size()) << "step " << step;
        ASSERT_EQ(t.b->capacity, capacity) << "step " << step;
        ASSERT_EQ(t.b->origin, dropped) << "step " << step;
        ASSERT_TRUE(std::equal(unread.begin(), unread.end(), t.b->bytes)) << "step " << step;
        const u64 take = next() % (step < 1000 ? 2048 : 8192);
        for (u64 i = 0; i < take && bitbuf_has(t.b, 8); i++) ASSERT_EQ(bitbuf_read(t.b, 8), unread[i]);
    }
    EXPECT_GT(capacity, 0x40000u);
}

TEST(BitbufWrite, AReadOnlyBufferAcceptsNothing) {
    buffer t({0x11});
    t.b->mode = 1;
    t.end();
    u8 more = 0x22;
    EXPECT_EQ(bitbuf_write(t.b, &more, 1), 0u);
    EXPECT_EQ(t.b->length, 1u);
    EXPECT_EQ(t.b->end_length, 1u);
}

TEST(BitbufSkip, AlignsThenPassesOverEqualBytes) {
    buffer t({0xFF, 0x00, 0x00, 0x07});
    bitbuf_read(t.b, 3);
    EXPECT_EQ(bitbuf_skip_bytes(t.b, 0x00), 2u);
    EXPECT_EQ(t.b->read_pos, 24u);
    buffer empty({0x80});
    bitbuf_read(empty.b, 1);
    EXPECT_EQ(bitbuf_skip_bytes(empty.b, 0x00), 0u);
    EXPECT_EQ(empty.b->read_pos, 8u);
}

// A small tree: 1 -> 7, 01 -> -3, 00 -> 0 (unlisted codes end at value 0).
//   node 0: bit 0 -> node 2, bit 1 -> leaf 7
//   node 2: bit 0 -> leaf 0, bit 1 -> leaf -3
const u32 tree[] = {2, 7u << 16, 0, 0xFFFDu << 16};

TEST(BitbufVlc, WalksTheTreeAndSignExtendsTheLeaf) {
    buffer t({0b10100000});
    EXPECT_EQ(bitbuf_read_vlc(t.b, tree), 7);
    EXPECT_EQ(bitbuf_read_vlc(t.b, tree), -3);
    EXPECT_EQ(bitbuf_read_vlc(t.b, tree), 0);
    EXPECT_EQ(t.b->read_pos, 5u);
}

TEST(BitbufVlc, BitsThatAreNotHeldReadAsZero) {
    buffer t({0xFF});
    bitbuf_read(t.b, 7);
    // One bit 1 is held, so the first walk ends at once; the next walk
    // finds nothing held and goes down the zero side to the leaf 0.
    EXPECT_EQ(bitbuf_read_vlc(t.b, tree), 7);
    EXPECT_EQ(bitbuf_read_vlc(t.b, tree), 0);
    EXPECT_EQ(t.b->read_pos, 8u);
}

}  // namespace

// The 68000 heap: granules, first fit, merging, the high-water mark, and
// returns that would break the free list.
#include <utility>
#include <vector>

#include "tests/os9/os9_test_support.h"

namespace {

using blocks = std::vector<std::pair<u32, u32>>;

// Follows os9_free_list from its head, so comparing with an expected list also checks the order of
// the blocks.
blocks free_blocks() {
    blocks out;
    for (const os9_free_block* b = os9_free_list; b; b = b->next) out.push_back({b->start, b->size});
    return out;
}

class HeapTest : public os9_test {};

TEST_F(HeapTest, SizesRoundToGranules) {
    const struct {
        u32 asked, taken;
    } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {0x1000, 0x1000}, {0x1001, 0x1010}};
    for (const auto& c : cases) {
        // Each case starts from an empty heap, so every grant lands at OS9_HEAP_START.
        os9_heap_reset();
        u32 granted = 0xDEAD;
        u32 a = os9_mem_alloc(c.asked, &granted);
        EXPECT_EQ(a, OS9_HEAP_START) << c.asked;
        EXPECT_EQ(granted, c.taken) << c.asked;
        EXPECT_EQ(os9_mem_high_water(), OS9_HEAP_START + c.taken) << c.asked;
        EXPECT_EQ(free_blocks(), (blocks{{OS9_HEAP_START + c.taken, OS9_HEAP_SIZE - c.taken}}));
    }
}

TEST_F(HeapTest, BlocksAreZeroFilledAndComeBack) {
    u32 a = os9_mem_alloc(64, nullptr);
    // Filled with 0xAA so that the zero check below shows a reused block is cleared.
    for (u32 i = 0; i < 64; i++) m68k_write8(a + i, 0xAA);
    os9_mem_free(a, 64);
    // The returned block joins the rest again into one block of the whole heap.
    EXPECT_EQ(free_blocks(), (blocks{{OS9_HEAP_START, OS9_HEAP_SIZE}}));
    u32 b = os9_mem_alloc(64, nullptr);
    EXPECT_EQ(b, a);
    EXPECT_EQ(os9_mem_high_water(), OS9_HEAP_START + 64);  // not raised again
    for (u32 i = 0; i < 64; i++) ASSERT_EQ(m68k_read8(b + i), 0) << i;
}

TEST_F(HeapTest, AdjacentReturnsMerge) {
    u32 first = os9_mem_alloc(32, nullptr), middle = os9_mem_alloc(32, nullptr), last = os9_mem_alloc(32, nullptr);
    // Without the guard, the 96 merged bytes would join the free rest of the heap too.
    u32 guard = os9_mem_alloc(16, nullptr);  // keeps the three apart from the rest
    os9_mem_free(middle, 32);
    // First merges with the following free middle; last then merges with the preceding block.
    os9_mem_free(first, 32);
    EXPECT_EQ(free_blocks()[0], std::make_pair(first, 64u));
    os9_mem_free(last, 32);
    EXPECT_EQ(free_blocks(), (blocks{{first, 96}, {guard + 16, OS9_HEAP_END - guard - 16}}));
}

TEST_F(HeapTest, ReturnsThatChangeNothing) {
    u32 a = os9_mem_alloc(256, nullptr);
    blocks before = free_blocks();
    const struct {
        u32 address, size;
        const char* why;
    } cases[] = {
        {0, 64, "address 0"},
        {a, 0, "size 0"},
        {a, 0xFFFFFFF8, "a size that wraps to 0"},
        {0x1000, 0x100, "below the heap"},
        {OS9_HEAP_END - 0x10, 0x20, "past the heap's end"},
        {0xFFFFFFF0, 0x100, "past 32 bits"},
        {a + 256, 16, "memory already free"},
        {a + 240, 32, "a block that runs into free memory"},
    };
    // Each of these returns must leave the free list exactly as it was.
    for (const auto& c : cases) {
        os9_mem_free(c.address, c.size);
        EXPECT_EQ(free_blocks(), before) << c.why;
    }
    // a + 16 lies inside a's 256 bytes, so this return is not rejected.
    os9_mem_free(a + 16, 1);  // a size of 1 returns one granule
    EXPECT_EQ(free_blocks().front(), std::make_pair(a + 16, 16u));
}

TEST_F(HeapTest, NoCompactionAndFirstFit) {
    // With the whole heap taken, the two returns below make the only free blocks.
    os9_mem_alloc(OS9_HEAP_SIZE, nullptr);
    EXPECT_EQ(os9_mem_alloc(16, nullptr), 0u);
    os9_mem_free(0x140000, 32);
    os9_mem_free(0x200000, 4096);
    u32 granted = 0x1234;
    // First fit: 48 does not fit the 32 bytes at 0x140000, so the block at 0x200000 is split.
    EXPECT_EQ(os9_mem_alloc(48, &granted), 0x200000u);
    EXPECT_EQ(os9_mem_alloc(4096, &granted), 0u);  // 32 + 4048 free, no block of 4096
    EXPECT_EQ(granted, 48u);                      // not written on failure
    EXPECT_EQ(os9_mem_alloc(16, nullptr), 0x140000u);
}

TEST_F(HeapTest, RequestsTooLargeFail) {
    // Sizes past the heap, including those whose rounding to a granule would pass 32 bits, fail
    // and leave the list whole.
    for (u32 size : {OS9_HEAP_SIZE + 1, 0x7FFFFFFFu, 0xFFFFFFF1u, 0xFFFFFFFFu}) {
        EXPECT_EQ(os9_mem_alloc(size, nullptr), 0u) << size;
        EXPECT_EQ(free_blocks(), (blocks{{OS9_HEAP_START, OS9_HEAP_SIZE}})) << size;
    }
    EXPECT_EQ(os9_mem_alloc(OS9_HEAP_SIZE, nullptr), OS9_HEAP_START);
    // An exact whole-heap grant leaves the free list empty.
    EXPECT_EQ(os9_free_list, nullptr);
}

}  // namespace

// The save-state container on a booted machine: the framing refusals (-1
// with nothing of the machine changed), the failures part way (-2), the
// optional chunk, duplicates and unknown tags, the "RAM " sizes, a chunk cut
// short of every kind, a capture, restore, capture round trip, and captures
// into a buffer holding an earlier state and loads over changed memory,
// which both go by blocks of memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "core/core.h"
#include "os9/os9.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/os9/os9_test_support.h"
#include "video/video.h"

namespace {

using bytes = std::vector<u8>;

struct chunk {
    std::string tag;
    bytes payload;
};

void put32(bytes& b, u32 v) {
    for (int i = 0; i < 4; i++) b.push_back((u8)(v >> (8 * i)));
}

// A state taken apart into its header and chunks, and put together again.
struct parsed_state {
    bytes header;
    std::vector<chunk> chunks;
};
parsed_state parse(const bytes& s) {
    parsed_state p;
    p.header.assign(s.begin(), s.begin() + 12);
    for (size_t at = 12; at + 8 <= s.size();) {
        const u32 length = bytes_get_le32(&s[at + 4]);
        p.chunks.push_back({std::string(s.begin() + at, s.begin() + at + 4),
                            bytes(s.begin() + at + 8, s.begin() + at + 8 + length)});
        at += 8 + length;
    }
    return p;
}
bytes build(const parsed_state& p) {
    bytes s = p.header;
    for (const chunk& c : p.chunks) {
        s.insert(s.end(), c.tag.begin(), c.tag.end());
        put32(s, (u32)c.payload.size());
        s.insert(s.end(), c.payload.begin(), c.payload.end());
    }
    return s;
}
chunk* find(parsed_state& p, const std::string& tag) {
    for (chunk& c : p.chunks)
        if (c.tag == tag) return &c;
    return nullptr;
}

class StateContainerTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        video_init();
        // The schedule and deadline of a booted machine: a state whose
        // deadline lies past the next field does not load.
        init_timed_events();
        // Some of everything: memory handed out and written, registers.
        u32 granted = 0;
        block = os9_mem_alloc(0x2000, &granted);
        for (u32 i = 0; i < granted; i++) m68k_memory[block + i] = (u8)(i * 7 + 1);
        m68k.d[3] = 0x12345678;
        m68k.pc = 0x104000;
    }
    void TearDown() override {
        free(stream.data);
        stream = {};
        os9_test::TearDown();
    }
    bytes capture(int full = 0) {
        state_capture(&stream, full);
        return bytes(stream.data, stream.data + stream.size);
    }
    int restore(const bytes& s) {
        state_stream in{};
        in.data = static_cast<u8*>(malloc(s.size() + 1));
        if (!s.empty()) memcpy(in.data, s.data(), s.size());
        in.size = s.size();
        in.capacity = s.size() + 1;
        const int result = state_restore(&in);
        free(in.data);
        return result;
    }
    state_stream stream{};
    u32 block = 0;
};

TEST_F(StateContainerTest, CaptureRestoreCaptureIsByteIdentical) {
    const bytes first = capture();
    m68k.d[3] = 0;
    m68k_memory[block] ^= 0xFF;
    ASSERT_EQ(restore(first), 0);
    EXPECT_EQ(m68k.d[3], 0x12345678u);
    EXPECT_EQ(capture(), first);
}

TEST_F(StateContainerTest, ChunksComeInTableOrderWithTheirLengths) {
    const bytes s = capture(1);
    EXPECT_EQ(std::string(s.begin(), s.begin() + 4), "GRHT");
    EXPECT_EQ(bytes_get_le32(&s[4]), 1u);
    EXPECT_EQ(bytes_get_le32(&s[8]), 1u);
    parsed_state p = parse(s);
    ASSERT_EQ(p.chunks.size(), 8u);
    const char* tags[] = {"CPU ", "OS9 ", "CDFM", "AUD ", "VID ", "FMV ", "MOTN", "RAM "};
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(p.chunks[i].tag, tags[i]);
    EXPECT_EQ(build(p), s);  // every length is what its handler wrote, nothing after RAM
    const chunk& ram = p.chunks[7];
    ASSERT_GE(ram.payload.size(), 4u);
    EXPECT_EQ(bytes_get_le32(ram.payload.data()), os9_mem_high_water());
    EXPECT_EQ(ram.payload.size(), 4u + os9_mem_high_water());
}

TEST_F(StateContainerTest, CapturingAgainReusesTheBuffer) {
    capture();
    const u64 capacity = stream.capacity;
    u8* data = stream.data;
    capture();
    EXPECT_EQ(stream.capacity, capacity);
    EXPECT_EQ(stream.data, data);
    EXPECT_GE(capacity, (u64)0x100000);
}

// Memory is compared in blocks of 4,096 bytes. Moves the high-water mark
// off a block edge, so that the last block is a partial one.
u32 memory_with_a_partial_last_block() {
    os9_mem_alloc(0x30, nullptr);
    return os9_mem_high_water();
}
// Flips one byte in the first block, on both sides of the first block edge,
// and in the last block below the high-water mark.
void change_memory_at_block_edges() {
    for (u32 a : {0u, 4095u, 4096u, os9_mem_high_water() - 1}) m68k_memory[a] ^= 0xA5;
}

// A capture into a buffer that holds an earlier state (the run-ahead's
// snapshot) has the bytes of a capture into a new buffer: with the memory
// at the same place in the buffer, and with it moved by a longer chunk
// before it.
TEST_F(StateContainerTest, CapturingOverAnEarlierStateGivesTheBytesOfAFreshCapture) {
    const auto fresh = [] {
        state_stream s{};
        state_capture(&s, 0);
        bytes b(s.data, s.data + s.size);
        free(s.data);
        return b;
    };
    ASSERT_NE(memory_with_a_partial_last_block() % 4096, 0u);
    const bytes first = capture();
    change_memory_at_block_edges();
    const bytes same_place = capture();
    EXPECT_NE(same_place, first);
    EXPECT_EQ(same_place, fresh());

    ASSERT_GE(nvr_create("longer"), 0);  // the "OS9 " chunk grows
    change_memory_at_block_edges();
    const bytes moved = capture();
    EXPECT_NE(moved.size(), same_place.size());
    EXPECT_EQ(moved, fresh());
}

// A load rewrites every block of memory that differs from the state, the
// partial last one too, and leaves memory as the state holds it.
TEST_F(StateContainerTest, RestoreRewritesEveryChangedBlockOfMemory) {
    const u32 top = memory_with_a_partial_last_block();
    ASSERT_NE(top % 4096, 0u);
    const bytes s = capture();
    change_memory_at_block_edges();
    ASSERT_EQ(restore(s), 0);
    const u8* saved = s.data() + s.size() - top;  // "RAM " comes last
    EXPECT_EQ(memcmp(m68k_memory, saved, top), 0);
}

// ---- framing: one table of damaged states ----

struct framing_case {
    const char* what;
    std::function<bytes(const bytes& good)> damage;
    int result;
};
void PrintTo(const framing_case& c, std::ostream* os) { *os << c.what; }

bytes edit(const bytes& good, const std::function<void(parsed_state&)>& f) {
    parsed_state p = parse(good);
    f(p);
    return build(p);
}
std::function<bytes(const bytes&)> without(const char* tag) {
    return [tag](const bytes& g) {
        return edit(g, [tag](parsed_state& p) { std::erase_if(p.chunks, [tag](const chunk& c) { return c.tag == tag; }); });
    };
}
std::function<bytes(const bytes&)> ram_count(u32 n, u32 bytes_after) {
    return [n, bytes_after](const bytes& g) {
        return edit(g, [n, bytes_after](parsed_state& p) {
            chunk* ram = find(p, "RAM ");
            ram->payload.clear();
            put32(ram->payload, n);
            ram->payload.resize(4 + bytes_after, 0x5A);
        });
    };
}

const framing_case framing_cases[] = {
    {"empty", [](const bytes&) { return bytes(); }, -1},
    {"eleven bytes", [](const bytes& g) { return bytes(g.begin(), g.begin() + 11); }, -1},
    {"header alone", [](const bytes& g) { return bytes(g.begin(), g.begin() + 12); }, -1},
    {"wrong magic", [](const bytes& g) { bytes s = g; s[0] = 'X'; return s; }, -1},
    {"version 2", [](const bytes& g) { bytes s = g; s[4] = 2; return s; }, -1},
    {"version 0", [](const bytes& g) { bytes s = g; s[4] = 0; return s; }, -1},
    {"no CPU chunk", without("CPU "), -1},
    {"no OS9 chunk", without("OS9 "), -1},
    {"no CDFM chunk", without("CDFM"), -1},
    {"no AUD chunk", without("AUD "), -1},
    {"no VID chunk", without("VID "), -1},
    {"no FMV chunk", without("FMV "), -1},
    {"no RAM chunk", without("RAM "), -1},
    {"no MOTN chunk loads", without("MOTN"), 0},
    {"an unknown chunk between known ones is passed over",
     [](const bytes& g) {
         return edit(g, [](parsed_state& p) { p.chunks.insert(p.chunks.begin() + 2, {"JUNK", bytes(13, 0xEE)}); });
     },
     0},
    {"a second CPU chunk is ignored",
     [](const bytes& g) {
         return edit(g, [](parsed_state& p) { p.chunks.insert(p.chunks.begin() + 3, {"CPU ", bytes(200, 0xEE)}); });
     },
     0},
    {"a chunk running past the end hides the required ones after it",
     [](const bytes& g) {
         bytes s = edit(g, [](parsed_state& p) { p.chunks.insert(p.chunks.begin() + 1, {"JUNK", bytes(4, 0)}); });
         // JUNK's length now claims more than the state holds.
         const size_t junk = 12 + 8 + parse(g).chunks[0].payload.size();
         s[junk + 4] = 0xFF;
         s[junk + 5] = 0xFF;
         s[junk + 6] = 0xFF;
         s[junk + 7] = 0x7F;
         return s;
     },
     -1},
    {"RAM with no bytes fails part way", ram_count(0, 0), -2},
    {"RAM above the address space fails part way", ram_count(0x1000001, 0), -2},
    {"RAM cut short fails part way", ram_count(0x100, 0x80), -2},
    {"RAM without its count fails part way",
     [](const bytes& g) { return edit(g, [](parsed_state& p) { find(p, "RAM ")->payload.resize(2); }); }, -2},
};

class StateFramingTest : public StateContainerTest, public ::testing::WithParamInterface<framing_case> {};

TEST_P(StateFramingTest, IsRefusedOrLoadedAsTheFramingSays) {
    const framing_case& c = GetParam();
    const bytes good = capture();
    const bytes damaged = c.damage(good);
    // A machine that differs from the state, to see what the load changes.
    m68k.d[3] = 0xCAFE;
    const bytes before = capture();
    const int result = restore(damaged);
    EXPECT_EQ(result, c.result);
    if (result == -1) {
        EXPECT_EQ(capture(), before) << "a refused state changed the machine";
    }
    if (result == 0) {
        EXPECT_EQ(m68k.d[3], 0x12345678u);
    }
}
INSTANTIATE_TEST_SUITE_P(Framing, StateFramingTest, ::testing::ValuesIn(framing_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// A "RAM " count below the loaded high-water mark: every capture writes the
// memory up to the mark, so such a state was never written by the machine,
// and loading it would leave the running game's memory above the count
// under the state's kernel and registers. The load fails part way before
// touching memory.
struct short_ram_case {
    const char* what;
    u32 (*count)(u32 mark);
};
void PrintTo(const short_ram_case& c, std::ostream* os) { *os << c.what; }

class ShortRamTest : public StateContainerTest, public ::testing::WithParamInterface<short_ram_case> {};

TEST_P(ShortRamTest, FailsPartWayAndLeavesMemoryAlone) {
    const u32 mark = os9_mem_high_water();
    const u32 n = GetParam().count(mark);
    ASSERT_LT(n, mark);
    const bytes s = ram_count(n, n)(capture());
    const u32 probes[] = {0, n ? n - 1 : 0, block, mark - 1};
    for (u32 a : probes) m68k_memory[a] = 0x77;
    ASSERT_EQ(restore(s), -2);
    for (u32 a : probes) EXPECT_EQ(m68k_memory[a], 0x77) << a;
}
INSTANTIATE_TEST_SUITE_P(Counts, ShortRamTest,
                         ::testing::Values(short_ram_case{"none", [](u32) { return 0u; }},
                                           short_ram_case{"one byte", [](u32) { return 1u; }},
                                           short_ram_case{"a block below the mark", [](u32 m) { return m - 4096; }},
                                           short_ram_case{"one byte below the mark", [](u32 m) { return m - 1; }}),
                         [](const auto& info) { return param_name(info.param.what); });

// At the mark and above it, the count loads (above it, the memory there
// comes from the state too).
TEST_F(StateContainerTest, RamAtOrAboveTheMarkLoads) {
    const u32 mark = os9_mem_high_water();
    for (u32 n : {mark, mark + 1, mark + 0x1000}) {
        const bytes s = ram_count(n, n)(capture());
        m68k_memory[mark - 1] = 0x77;
        m68k_memory[n - 1] = 0x77;
        EXPECT_EQ(restore(s), 0) << n;
        EXPECT_EQ(m68k_memory[mark - 1], 0x5A) << n;
        EXPECT_EQ(m68k_memory[n - 1], 0x5A) << n;
    }
}

TEST_F(StateContainerTest, RamCutShortLeavesTheClaimedMemoryZero) {
    const bytes s = ram_count(0x100, 0x80)(capture());
    memset(m68k_memory, 0x33, 0x200);
    ASSERT_EQ(restore(s), -2);
    for (u32 a = 0; a < 0x100; a++) ASSERT_EQ(m68k_memory[a], 0) << a;
    EXPECT_EQ(m68k_memory[0x100], 0x33);
}

TEST_F(StateContainerTest, TheWholeAddressSpaceIsAccepted) {
    const bytes s = ram_count(0x1000000, 0x1000000)(capture());
    EXPECT_EQ(restore(s), 0);
    EXPECT_EQ(m68k_memory[0xFFFFFF], 0x5A);
}

// A chunk one byte short fails the load, whatever follows it: its handler
// may not read on into the next chunk.
TEST_F(StateContainerTest, EveryChunkCutByOneByteFailsTheLoad) {
    const bytes good = capture(1);
    for (const chunk& c : parse(good).chunks) {
        if (c.tag == "RAM " || c.payload.empty()) continue;
        const bytes s = edit(good, [&](parsed_state& p) { find(p, c.tag)->payload.pop_back(); });
        EXPECT_EQ(restore(s), -2) << c.tag;
    }
}

// Every cut of a state loads cleanly or fails, and never reads outside it.
TEST_F(StateContainerTest, EveryCutOfAStateIsSafe) {
    const bytes good = capture();
    const size_t ram_at = good.size() - 4 - os9_mem_high_water();
    for (size_t n = 0; n < ram_at; n += (n < 4096 ? 1 : 97)) {
        const bytes s(good.begin(), good.begin() + n);
        EXPECT_NE(restore(s), 0) << n;
    }
}

}  // namespace

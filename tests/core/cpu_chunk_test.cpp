// The "CPU " save-state chunk: its 108-byte layout, a round trip of the
// whole register block and expected_a5, flag and system bytes that the
// machine never writes, and loading from a short stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/core.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/state/chunk_bytes.h"

namespace {

// Gives each register a distinct value so a field saved at the wrong offset shows up: D0 to D7
// become 0xD0000000 to 0xD0000007, A0 to A7 become 0xA0000000 to 0xA0000007, X, Z and V are set
// and N and C clear. The memset first zeroes the whole struct, padding included, so the later
// memcmp of the whole block compares known bytes.
void fill_registers() {
    memset(&m68k, 0, sizeof m68k);
    for (int i = 0; i < 8; i++) {
        m68k.d[i] = 0xD0000000u + (u32)i;
        m68k.a[i] = 0xA0000000u + (u32)i;
    }
    m68k.pc = 0x00104000;
    m68k.ccr_x = 1;
    m68k.ccr_n = 0;
    m68k.ccr_z = 1;
    m68k.ccr_v = 1;
    m68k.ccr_c = 0;
    m68k.sr_system = 0x27;
    // 2^40 does not fit in 32 bits, so a chunk that kept only the low word would fail the check at
    // offset 80.
    m68k.insn_count = (i64)1 << 40;
    m68k.insn_deadline = ((i64)1 << 40) + 66666;
    m68k.event_pending = 1;
    expected_a5 = 0x00145678;
}

// Builds the value from size bytes at offset, least significant first: bytes 00 40 10 00 give
// 0x00104000. bytes.at throws on a chunk that is too short, which fails the test rather than
// reading past the vector.
u64 little_endian(const std::vector<u8>& bytes, size_t offset, size_t size) {
    u64 value = 0;
    for (size_t i = 0; i < size; i++) value |= (u64)bytes.at(offset + i) << (8 * i);
    return value;
}

// D registers fill bytes 0 to 31 and A registers 32 to 63. The table below gives each later
// field's offset and width; expected_a5 is the last 4 of the 108 bytes.
TEST(CpuChunkTest, LaysOutTheRegisterBlockAndA5In108Bytes) {
    fill_registers();
    std::vector<u8> bytes = chunk_save(cpu_sync_state);
    ASSERT_EQ(bytes.size(), 108u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(little_endian(bytes, 4 * i, 4), 0xD0000000u + (u32)i) << "D" << i;
        EXPECT_EQ(little_endian(bytes, 32 + 4 * i, 4), 0xA0000000u + (u32)i) << "A" << i;
    }
    const struct {
        size_t offset, size;
        u64 value;
    } fields[] = {
        {64, 4, 0x00104000},                 // pc
        {68, 1, 1}, {69, 1, 0}, {70, 1, 1}, {71, 1, 1}, {72, 1, 0},  // X N Z V C
        {73, 1, 0x27},                       // sr_system
        {74, 6, 0},                          // zero
        {80, 8, (u64)1 << 40},               // insn_count
        {88, 8, ((u64)1 << 40) + 66666},     // insn_deadline
        {96, 4, 1},                          // event_pending
        {100, 4, 0},                         // zero
        {104, 4, 0x00145678},                // expected_a5
    };
    for (const auto& f : fields)
        EXPECT_EQ(little_endian(bytes, f.offset, f.size), f.value) << "offset " << f.offset;
}

TEST(CpuChunkTest, RoundTripRestoresEveryByte) {
    fill_registers();
    // A negative deadline checks that the sign survives the 8-byte field.
    m68k.insn_deadline = -((i64)1 << 40);
    m68k_state saved = m68k;
    std::vector<u8> bytes = chunk_save(cpu_sync_state);
    // Filling with 0xEE makes any byte that the load leaves unwritten show in the memcmp.
    memset(&m68k, 0xEE, sizeof m68k);
    expected_a5 = 0;
    EXPECT_EQ(chunk_load(bytes, cpu_sync_state), 0);
    EXPECT_EQ(memcmp(&m68k, &saved, sizeof m68k), 0);
    EXPECT_EQ(m68k.insn_count, (i64)1 << 40);
    EXPECT_EQ(m68k.insn_deadline, -((i64)1 << 40));
    EXPECT_EQ(expected_a5, 0x00145678u);
}

// Bytes of the chunk set after the capture: each flag byte takes only 0 or
// 1, the system byte only bits of 0xA7, as the machine writes them.
struct status_case {
    const char* description;
    size_t offset;
    u8 value;
    bool loads;
};
void PrintTo(const status_case& c, std::ostream* os) { *os << c.description; }

class StatusByteTest : public ::testing::TestWithParam<status_case> {};

// The check after a load reads m68k at the chunk offset itself, so it assumes that bytes 68 to 73
// of the chunk lie at the same offsets in m68k_state.
TEST_P(StatusByteTest, LoadsOnlyWhatTheMachineWrites) {
    const status_case& c = GetParam();
    fill_registers();
    std::vector<u8> bytes = chunk_save(cpu_sync_state);
    bytes.at(c.offset) = c.value;
    // chunk_load answers 0 when every byte is accepted and 1 when one is refused.
    EXPECT_EQ(chunk_load(bytes, cpu_sync_state), c.loads ? 0 : 1);
    if (c.loads) {
        EXPECT_EQ(reinterpret_cast<const u8*>(&m68k)[c.offset], c.value);
    }
}

// The accepted system values 0, 0x27 (from fill_registers) and 0xA7 lie within 0xA7. Each refused
// value has a bit outside it: 0x08, 0x10 and 0x40 have one each, and 0xFF has three.
INSTANTIATE_TEST_SUITE_P(
    Bytes, StatusByteTest,
    ::testing::Values(status_case{"X 2", 68, 2, false}, status_case{"N 2", 69, 2, false},
                      status_case{"Z 0xFF", 70, 0xFF, false}, status_case{"V 0x80", 71, 0x80, false},
                      status_case{"C 3", 72, 3, false}, status_case{"system byte 0x08", 73, 0x08, false},
                      status_case{"system byte 0x10", 73, 0x10, false},
                      status_case{"system byte 0x40", 73, 0x40, false},
                      status_case{"system byte 0xFF", 73, 0xFF, false}, status_case{"X 0", 68, 0, true},
                      status_case{"N 1", 69, 1, true}, status_case{"C 1", 72, 1, true},
                      status_case{"system byte 0xA7", 73, 0xA7, true}, status_case{"system byte 0", 73, 0, true}),
    [](const auto& info) { return param_name(info.param.description); });

struct short_case {
    size_t size;
    bool registers_loaded;  // else the block is zero-filled
};
void PrintTo(const short_case& c, std::ostream* os) { *os << c.size << " bytes"; }

class ShortStreamTest : public ::testing::TestWithParam<short_case> {};

// The stream is cut to the given size. The register block is either loaded whole or zero-filled,
// and expected_a5, whose bytes start at 104, is zero in every case because none of these sizes
// holds all 4 of them.
TEST_P(ShortStreamTest, ZeroFillsWhatIsMissingAndSetsError) {
    fill_registers();
    m68k_state saved = m68k;
    std::vector<u8> bytes = chunk_save(cpu_sync_state);
    bytes.resize(GetParam().size);
    memset(&m68k, 0xEE, sizeof m68k);
    expected_a5 = 0xEEEEEEEE;
    EXPECT_EQ(chunk_load(bytes, cpu_sync_state), 1);
    m68k_state zero{};
    EXPECT_EQ(memcmp(&m68k, GetParam().registers_loaded ? &saved : &zero, sizeof m68k), 0);
    EXPECT_EQ(expected_a5, 0u);
}

// 103 bytes is one byte short of the register block, so the block is zeroed; 104 and 107 hold it
// whole but cut expected_a5.
INSTANTIATE_TEST_SUITE_P(Sizes, ShortStreamTest,
                         ::testing::Values(short_case{0, false}, short_case{50, false}, short_case{103, false},
                                           short_case{104, true}, short_case{107, true}),
                         [](const auto& info) { return "bytes_" + std::to_string(info.param.size); });

}  // namespace

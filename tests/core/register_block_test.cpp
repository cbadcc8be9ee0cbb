// The register block as translated code writes it: group stores of the
// flag bytes in little-endian order, and CCR and SR values.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ostream>

#include "core/m68k.h"
#include "tests/core/param_name.h"

namespace {

// Writes 2- or 4-byte values straight into the register block's flag bytes, as a group store
// would, and checks that m68k_get_ccr reads the expected CCR while other fields keep their values;
// a second test drives SR and CCR through their setters. The cases treat ccr_n, ccr_z, ccr_v and
// ccr_c as consecutive bytes in that order.
struct group_store_case {
    const char* what;
    size_t offset;  // of the first flag byte stored
    int size;       // 2 or 4 bytes
    u32 value;
    u32 ccr;        // the CCR value afterwards, from X = 1, N = Z = V = C = 0
};
void PrintTo(const group_store_case& c, std::ostream* os) { *os << c.what; }

class GroupStoreTest : public ::testing::TestWithParam<group_store_case> {};

TEST_P(GroupStoreTest, SetsItsFlagsAndNothingElse) {
    const group_store_case& c = GetParam();
    memset(&m68k, 0, sizeof m68k);
    // X starts at 1, so every expected CCR includes 0x10 and a store that cleared X would show.
    m68k.ccr_x = 1;
    // These fields get distinct values that must read back unchanged, showing the store reached
    // only flag bytes.
    m68k.sr_system = 0x27;
    m68k.pc = 0x123456;
    m68k.insn_count = 0x0102030405060708;
    if (c.size == 2) {
        u16 v = (u16)c.value;
        memcpy(reinterpret_cast<u8*>(&m68k) + c.offset, &v, 2);
    } else {
        // The value lands little-endian from the given offset: 0x01000001 at ccr_n sets the first
        // and fourth bytes, N and C, giving 0x10 | 0x08 | 0x01 = 0x19.
        memcpy(reinterpret_cast<u8*>(&m68k) + c.offset, &c.value, 4);
    }
    EXPECT_EQ(m68k_get_ccr(), c.ccr);
    EXPECT_EQ(m68k.sr_system, 0x27);
    EXPECT_EQ(m68k.pc, 0x123456u);
    EXPECT_EQ(m68k.insn_count, 0x0102030405060708);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupStoreTest,
    ::testing::Values(
        group_store_case{"NZVC 00000100 gives Z only", offsetof(m68k_state, ccr_n), 4, 0x00000100, 0x14},
        group_store_case{"NZVC 01010101 sets all four", offsetof(m68k_state, ccr_n), 4, 0x01010101, 0x1F},
        group_store_case{"NZVC 01000001 sets N and C", offsetof(m68k_state, ccr_n), 4, 0x01000001, 0x19},
        group_store_case{"ZV 0001 sets Z", offsetof(m68k_state, ccr_z), 2, 0x0001, 0x14},
        group_store_case{"ZV 0100 sets V", offsetof(m68k_state, ccr_z), 2, 0x0100, 0x12},
        group_store_case{"VC 0101 sets V and C", offsetof(m68k_state, ccr_v), 2, 0x0101, 0x13},
        group_store_case{"VC 0100 sets C", offsetof(m68k_state, ccr_v), 2, 0x0100, 0x11}),
    [](const auto& info) { return param_name(info.param.what); });

TEST(StatusRegisterTest, ValuesSetTheFlagsAndTheMaskedSystemByte) {
    memset(&m68k, 0, sizeof m68k);
    m68k_set_sr(0xFFFF);
    // 0xFFFF keeps only 0xA7 of the system byte, while all five flag bits read back set.
    EXPECT_EQ(m68k.sr_system, 0xA7);
    EXPECT_EQ(m68k_get_ccr(), 0x1Fu);
    EXPECT_EQ(m68k_get_sr(), 0xA71Fu);
    m68k_set_sr(0x2700);
    EXPECT_EQ(m68k_get_sr(), 0x2700u);
    m68k_set_ccr(0xEA);  // only bits 4-0 count
    // 0xEA keeps 0x0A, setting N and V only; the 0x27 system byte from the previous m68k_set_sr
    // stays.
    EXPECT_EQ(m68k_get_sr(), 0x270Au);
    EXPECT_EQ(m68k.ccr_x, 0);
    EXPECT_EQ(m68k.ccr_n, 1);
    EXPECT_EQ(m68k.ccr_v, 1);
}

}  // namespace

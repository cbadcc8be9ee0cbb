// The decimal add and subtract against decimal arithmetic, and the 16-bit
// divisions with their overflow and zero-divisor cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/core.h"
#include "tests/core/param_name.h"

namespace {

u32 to_bcd(u32 n) { return (n / 10) << 4 | (n % 10); }

void set_flags(u8 x, u8 n, u8 z, u8 v, u8 c) {
    m68k.ccr_x = x;
    m68k.ccr_n = n;
    m68k.ccr_z = z;
    m68k.ccr_v = v;
    m68k.ccr_c = c;
}

// Every pair of valid decimal bytes with both X values and both Z values:
// the result is the decimal sum (difference) modulo 100 with the carry
// (borrow) in C and X; Z only ever clears, so that a multi-byte add can test
// the whole number for zero; N is bit 7 of the result. Junk above the low
// byte must not count.
TEST(FlagsBcd, AbcdAndSbcdMatchDecimalArithmetic) {
    int failures = 0;
    for (u32 a = 0; a < 100; a++)
        for (u32 b = 0; b < 100; b++)
            for (u8 x = 0; x < 2; x++)
                for (u8 z = 0; z < 2; z++) {
                    u32 da = to_bcd(a) | 0xABCD1200, db = to_bcd(b) | 0x5A5A0000;
                    u32 sum = a + b + x;
                    set_flags(x, 1, z, 1, !(sum >= 100));
                    u32 r = m68k_abcd(da, db);
                    u32 want = to_bcd(sum % 100);
                    u8 want_z = want == 0 ? z : 0;
                    if (r != want || m68k.ccr_c != (sum >= 100) || m68k.ccr_x != m68k.ccr_c || m68k.ccr_z != want_z ||
                        m68k.ccr_v != 0 || m68k.ccr_n != (want >> 7)) {
                        if (++failures <= 10)
                            ADD_FAILURE() << "ABCD " << std::hex << to_bcd(a) << " + " << to_bcd(b) << " X" << (int)x
                                          << ": got " << r << " C" << (int)m68k.ccr_c << " Z" << (int)m68k.ccr_z;
                    }

                    int diff = (int)a - (int)b - x;
                    set_flags(x, 1, z, 1, !(diff < 0));
                    r = m68k_sbcd(da, db);
                    want = to_bcd((u32)((diff + 100) % 100));
                    want_z = want == 0 ? z : 0;
                    if (r != want || m68k.ccr_c != (diff < 0) || m68k.ccr_x != m68k.ccr_c || m68k.ccr_z != want_z ||
                        m68k.ccr_v != 0 || m68k.ccr_n != (want >> 7)) {
                        if (++failures <= 10)
                            ADD_FAILURE() << "SBCD " << std::hex << to_bcd(a) << " - " << to_bcd(b) << " X" << (int)x
                                          << ": got " << r << " C" << (int)m68k.ccr_c << " Z" << (int)m68k.ccr_z;
                    }
                }
    EXPECT_EQ(failures, 0);
}

TEST(FlagsBcd, NamedCases) {
    set_flags(0, 1, 1, 1, 1);
    EXPECT_EQ(m68k_abcd(0x45, 0x38), 0x83u);
    EXPECT_EQ(m68k.ccr_c, 0);
    EXPECT_EQ(m68k.ccr_x, 0);
    EXPECT_EQ(m68k.ccr_n, 1);
    EXPECT_EQ(m68k.ccr_z, 0);

    set_flags(0, 1, 1, 1, 0);
    EXPECT_EQ(m68k_abcd(0x99, 0x01), 0x00u);
    EXPECT_EQ(m68k.ccr_c, 1);
    EXPECT_EQ(m68k.ccr_x, 1);
    EXPECT_EQ(m68k.ccr_z, 1) << "a zero result leaves Z as it was";

    set_flags(0, 0, 1, 1, 0);
    EXPECT_EQ(m68k_sbcd(0x00, 0x01), 0x99u);
    EXPECT_EQ(m68k.ccr_c, 1);
    EXPECT_EQ(m68k.ccr_x, 1);
    EXPECT_EQ(m68k.ccr_n, 1);
    EXPECT_EQ(m68k.ccr_z, 0);

    // NBCD is 0 - operand - X: the ten's complement, borrowing unless 0.
    set_flags(1, 0, 1, 0, 0);
    EXPECT_EQ(m68k_sbcd(0, 0x25), 0x74u);
    EXPECT_EQ(m68k.ccr_c, 1);
    set_flags(0, 0, 1, 0, 1);
    EXPECT_EQ(m68k_sbcd(0, 0x00), 0x00u);
    EXPECT_EQ(m68k.ccr_c, 0);
    EXPECT_EQ(m68k.ccr_x, 0);
    EXPECT_EQ(m68k.ccr_z, 1);
}

struct divide_case {
    const char* what;
    bool is_signed;
    u32 dividend, divisor;
    bool overflow;
    u32 result;  // the register afterwards (the dividend on overflow)
    u8 n, z;
};

const divide_case divide_cases[] = {
    {"DIVU 100 / 7", false, 100, 7, false, 0x0002000E, 0, 0},
    {"DIVU quotient 0", false, 5, 10, false, 0x00050000, 0, 1},
    {"DIVU 0 / 3", false, 0, 3, false, 0x00000000, 0, 1},
    {"DIVU largest quotient sets N", false, 0xFFFE0001, 0xFFFF, false, 0x0000FFFF, 1, 0},
    {"DIVU only the divisor's low word counts", false, 10, 0x12340002, false, 0x00000005, 0, 0},
    {"DIVU quotient 10000 overflows", false, 0x00010000, 1, true, 0x00010000, 1, 0},
    {"DIVU FFFFFFFF / FFFF overflows", false, 0xFFFFFFFF, 0xFFFF, true, 0xFFFFFFFF, 1, 0},
    {"DIVU divisor FFFF is 65535", false, 5, 0xFFFF, false, 0x00050000, 0, 1},
    {"DIVS -7 / 2: remainder takes the dividend's sign", true, 0xFFFFFFF9, 2, false, 0xFFFFFFFD, 1, 0},
    {"DIVS 7 / -2", true, 7, 0xFFFE, false, 0x0001FFFD, 1, 0},
    {"DIVS -7 / -2", true, 0xFFFFFFF9, 0xFFFE, false, 0xFFFF0003, 0, 0},
    {"DIVS divisor FFFF is -1", true, 5, 0xFFFF, false, 0x0000FFFB, 1, 0},
    {"DIVS 0 / -5", true, 0, 0xFFFB, false, 0x00000000, 0, 1},
    {"DIVS quotient 32767", true, 65534, 2, false, 0x00007FFF, 0, 0},
    {"DIVS quotient 32768 overflows", true, 65536, 2, true, 65536, 1, 0},
    {"DIVS quotient -32768", true, 0xFFFF0000, 2, false, 0x00008000, 1, 0},
    {"DIVS quotient -32769 overflows", true, 0xFFFEFFFE, 2, true, 0xFFFEFFFE, 1, 0},
    {"DIVS 80000000 / -1 overflows", true, 0x80000000, 0xFFFF, true, 0x80000000, 1, 0},
    {"DIVS 80000000 / 1 overflows", true, 0x80000000, 1, true, 0x80000000, 1, 0},
    {"DIVS only the divisor's low word counts", true, 0xFFFFFFF9, 0x7FFF0002, false, 0xFFFFFFFD, 1, 0},
};

void PrintTo(const divide_case& t, std::ostream* os) { *os << t.what; }

class FlagsDivide : public ::testing::TestWithParam<divide_case> {};

// C is always cleared, X never touched, V tells the overflow; only the
// divided register changes, and not at all on overflow.
TEST_P(FlagsDivide, ResultAndFlags) {
    const divide_case& t = GetParam();
    for (u8 x = 0; x < 2; x++) {
        for (int i = 0; i < 8; i++) m68k.d[i] = 0x11111111u * (u32)i;
        m68k.d[3] = t.dividend;
        set_flags(x, !t.n, !t.z, !t.overflow, 1);
        if (t.is_signed)
            m68k_divs_w(3, t.divisor, 0x1234);
        else
            m68k_divu_w(3, t.divisor, 0x1234);
        EXPECT_EQ(m68k.d[3], t.result);
        EXPECT_EQ(m68k.ccr_v, t.overflow) << "V";
        EXPECT_EQ(m68k.ccr_n, t.n) << "N";
        EXPECT_EQ(m68k.ccr_z, t.z) << "Z";
        EXPECT_EQ(m68k.ccr_c, 0) << "C";
        EXPECT_EQ(m68k.ccr_x, x) << "X";
        for (int i = 0; i < 8; i++) {
            if (i == 3) continue;
            EXPECT_EQ(m68k.d[i], 0x11111111u * (u32)i) << "D" << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FlagsDivide, ::testing::ValuesIn(divide_cases),
                         [](const ::testing::TestParamInfo<divide_case>& info) { return param_name(info.param.what); });

// A zero divisor (the low word 0) ends the program with CPU exception 5 at
// the address passed, named by its routine.
class FlagsZeroDivisor : public ::testing::Test {
protected:
    void SetUp() override {
        headless = 1;
        // The memory dump is skipped when its folder does not exist.
        snprintf(saves_dir, sizeof saves_dir, "%s", (testing::TempDir() + "gh_no_such_folder").c_str());
    }
};

TEST_F(FlagsZeroDivisor, DivuReportsException5) {
    m68k.d[2] = 1234;
    EXPECT_EXIT(m68k_divu_w(2, 0, 0x10032), testing::ExitedWithCode(1),
                "CPU exception 5 at 010032 \\(table_leaf\\)");
}

TEST_F(FlagsZeroDivisor, DivsTakesOnlyTheLowWord) {
    m68k.d[2] = 1234;
    EXPECT_EXIT(m68k_divs_w(2, 0xFFFF0000, 0x10044), testing::ExitedWithCode(1),
                "CPU exception 5 at 010044 \\(main_routine\\)");
}

TEST_F(FlagsZeroDivisor, UnnamedAddress) {
    EXPECT_EXIT(m68k_divu_w(0, 0x10000, 0x200), testing::ExitedWithCode(1), "CPU exception 5 at 000200 \\(\\?\\)");
}

}  // namespace

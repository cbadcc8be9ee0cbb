// The shift and rotate routines against the 68000's own rule: a shift by c
// is c single-bit steps, each moving one bit out into C (and X, except for
// ROL/ROR) and one bit in; ASL sets V when the sign bit changes at any step.
// A table of named edge cases comes first, then a sweep that compares every
// entry of m68k_shift_ops with a step-by-step model.
#include <gtest/gtest.h>

#include "core/m68k.h"
#include "tests/core/param_name.h"

namespace {

enum shift_type { AS = 0, LS = 1, ROX = 2, RO = 3 };
enum shift_dir { RIGHT = 0, LEFT = 1 };
enum shift_size { B = 0, W = 1, L = 2 };

// The table's index as the opcode fields give it.
int shift_index(int type, int dir, int size) { return 3 * (2 * type + dir) + size; }

struct flags5 {
    u8 x, n, z, v, c;
};

struct shift_outcome {
    u32 result;
    flags5 f;
};

// One bit at a time, the way the 68000 manual defines the instructions.
shift_outcome step_model(int type, int dir, int size, u32 value, u32 count, u8 x_in) {
    const u32 bits = 8u << size;
    const u32 mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    const u32 msb = 1u << (bits - 1);
    u32 v = value & mask;
    u8 x = x_in;
    u8 c = type == ROX ? x_in : 0;  // a count of 0 copies X into C for ROX only
    u8 overflow = 0;
    for (u32 i = 0; i < count; i++) {
        u8 out;
        if (dir == LEFT) {
            out = (v & msb) != 0;
            u32 in = type == ROX ? x : type == RO ? out : 0;
            u32 next = ((v << 1) | in) & mask;
            if (type == AS && ((next ^ v) & msb)) overflow = 1;
            v = next;
        } else {
            out = v & 1;
            u32 in = type == AS ? (v & msb) : type == ROX ? (x ? msb : 0) : type == RO ? (out ? msb : 0) : 0;
            v = (v >> 1) | in;
        }
        c = out;
        if (type != RO) x = out;
    }
    return {v, {x, (u8)((v & msb) != 0), (u8)(v == 0), overflow, c}};
}

void set_flags(flags5 f) {
    m68k.ccr_x = f.x;
    m68k.ccr_n = f.n;
    m68k.ccr_z = f.z;
    m68k.ccr_v = f.v;
    m68k.ccr_c = f.c;
}

struct shift_case {
    const char* what;
    int type, dir, size;
    u32 value, count;
    u8 x_in;
    u32 result;
    flags5 f;  // x n z v c afterwards
};

// The other four flags start opposite to what the case expects, so that a
// flag the routine forgets to set shows.
const shift_case edge_cases[] = {
    // ASL: V is set when the sign changes at any step
    {"ASL.B 40 by 1 overflows into the sign", AS, LEFT, B, 0x40, 1, 1, 0x80, {0, 1, 0, 1, 0}},
    {"ASL.B C0 by 1 keeps the sign", AS, LEFT, B, 0xC0, 1, 0, 0x80, {1, 1, 0, 0, 1}},
    {"ASL.B uses only the low byte", AS, LEFT, B, 0x12345640, 1, 1, 0x80, {0, 1, 0, 1, 0}},
    {"ASL.B 30 by 2: sign changes at the second step", AS, LEFT, B, 0x30, 2, 1, 0xC0, {0, 1, 0, 1, 0}},
    {"ASL.B E0 by 2: top three bits equal", AS, LEFT, B, 0xE0, 2, 0, 0x80, {1, 1, 0, 0, 1}},
    {"ASL.B FF by 8 (count = width)", AS, LEFT, B, 0xFF, 8, 0, 0x00, {1, 0, 1, 1, 1}},
    {"ASL.B 00 by 8", AS, LEFT, B, 0x00, 8, 1, 0x00, {0, 0, 1, 0, 0}},
    {"ASL.W 0001 by 16 (count = width)", AS, LEFT, W, 0x0001, 16, 0, 0x0000, {1, 0, 1, 1, 1}},
    {"ASL.W 0001 by 17 (past the width)", AS, LEFT, W, 0x0001, 17, 1, 0x0000, {0, 0, 1, 1, 0}},
    {"ASL.L FFFFFFFF by 31: all bits equal", AS, LEFT, L, 0xFFFFFFFF, 31, 0, 0x80000000, {1, 1, 0, 0, 1}},
    {"ASL.L 00000001 by 31", AS, LEFT, L, 0x00000001, 31, 1, 0x80000000, {0, 1, 0, 1, 0}},
    {"ASL.L 80000000 by 63", AS, LEFT, L, 0x80000000, 63, 1, 0x00000000, {0, 0, 1, 1, 0}},
    // ASR: copies of the sign shift in
    {"ASR.W 8001 by 1", AS, RIGHT, W, 0x8001, 1, 0, 0xC000, {1, 1, 0, 0, 1}},
    {"ASR.B 7F by 8 (count = width)", AS, RIGHT, B, 0x7F, 8, 1, 0x00, {0, 0, 1, 0, 0}},
    {"ASR.B 80 by 8 (count = width)", AS, RIGHT, B, 0x80, 8, 0, 0xFF, {1, 1, 0, 0, 1}},
    {"ASR.L 80000000 by 40 (past the width)", AS, RIGHT, L, 0x80000000, 40, 0, 0xFFFFFFFF, {1, 1, 0, 0, 1}},
    {"ASR.L 40000000 by 32", AS, RIGHT, L, 0x40000000, 32, 1, 0x00000000, {0, 0, 1, 0, 0}},
    // LSL / LSR: zeros shift in
    {"LSL.L 00000001 by 32 (count = width)", LS, LEFT, L, 0x00000001, 32, 0, 0x00000000, {1, 0, 1, 0, 1}},
    {"LSL.L 00000001 by 33 (past the width)", LS, LEFT, L, 0x00000001, 33, 1, 0x00000000, {0, 0, 1, 0, 0}},
    {"LSL.W 4000 by 1 never sets V", LS, LEFT, W, 0x4000, 1, 0, 0x8000, {0, 1, 0, 0, 0}},
    {"LSR.B 80 by 8 (count = width)", LS, RIGHT, B, 0x80, 8, 0, 0x00, {1, 0, 1, 0, 1}},
    {"LSR.W 8000 by 16 (count = width)", LS, RIGHT, W, 0x8000, 16, 0, 0x0000, {1, 0, 1, 0, 1}},
    {"LSR.W 8000 by 17 (past the width)", LS, RIGHT, W, 0x8000, 17, 1, 0x0000, {0, 0, 1, 0, 0}},
    {"LSR.W uses only the low word", LS, RIGHT, W, 0xFFFF8000, 1, 1, 0x4000, {0, 0, 0, 0, 0}},
    {"LSR.L 80000001 by 1", LS, RIGHT, L, 0x80000001, 1, 0, 0x40000000, {1, 0, 0, 0, 1}},
    // count 0: C = V = 0, X unchanged, N and Z of the operand
    {"ASL.B by 0 keeps X set", AS, LEFT, B, 0x80, 0, 1, 0x80, {1, 1, 0, 0, 0}},
    {"ASR.W by 0 keeps X clear", AS, RIGHT, W, 0x8000, 0, 0, 0x8000, {0, 1, 0, 0, 0}},
    {"LSR.W of 0 by 0", LS, RIGHT, W, 0x0000, 0, 1, 0x0000, {1, 0, 1, 0, 0}},
    {"LSL.L by 0", LS, LEFT, L, 0x00000001, 0, 0, 0x00000001, {0, 0, 0, 0, 0}},
    {"ROR.L by 0 keeps X", RO, RIGHT, L, 0x80000000, 0, 1, 0x80000000, {1, 1, 0, 0, 0}},
    {"ROL.B by 0", RO, LEFT, B, 0x01, 0, 0, 0x01, {0, 0, 0, 0, 0}},
    // ROL / ROR: X never changes; a whole turn leaves v but sets C
    {"ROL.B 81 by 8 (whole turn)", RO, LEFT, B, 0x81, 8, 0, 0x81, {0, 1, 0, 0, 1}},
    {"ROR.B 81 by 8 (whole turn)", RO, RIGHT, B, 0x81, 8, 0, 0x81, {0, 1, 0, 0, 1}},
    {"ROL.B 81 by 1", RO, LEFT, B, 0x81, 1, 1, 0x03, {1, 0, 0, 0, 1}},
    {"ROR.W 0001 by 1", RO, RIGHT, W, 0x0001, 1, 0, 0x8000, {0, 1, 0, 0, 1}},
    {"ROL.L 80000000 by 33 (a turn and one)", RO, LEFT, L, 0x80000000, 33, 0, 0x00000001, {0, 0, 0, 0, 1}},
    {"ROR.L 00000002 by 32 (whole turn)", RO, RIGHT, L, 0x00000002, 32, 1, 0x00000002, {1, 0, 0, 0, 0}},
    {"ROR.W 0000 by 5", RO, RIGHT, W, 0x0000, 5, 1, 0x0000, {1, 0, 1, 0, 0}},
    // ROXL / ROXR: X is a ninth, seventeenth or thirty-third bit
    {"ROXL.B 80 by 9 with X clear (whole turn)", ROX, LEFT, B, 0x80, 9, 0, 0x80, {0, 1, 0, 0, 0}},
    {"ROXL.B 80 by 1 with X clear", ROX, LEFT, B, 0x80, 1, 0, 0x00, {1, 0, 1, 0, 1}},
    {"ROXL.B 80 by 8 with X clear", ROX, LEFT, B, 0x80, 8, 0, 0x40, {0, 0, 0, 0, 0}},
    {"ROXL.B 00 by 0 copies X into C", ROX, LEFT, B, 0x00, 0, 1, 0x00, {1, 0, 1, 0, 1}},
    {"ROXR.B 01 by 0 with X clear", ROX, RIGHT, B, 0x01, 0, 0, 0x01, {0, 0, 0, 0, 0}},
    {"ROXL.B 01 by 63 (7 turns of 9)", ROX, LEFT, B, 0x01, 63, 1, 0x01, {1, 0, 0, 0, 1}},
    {"ROXR.B 01 by 9 with X set (whole turn)", ROX, RIGHT, B, 0x01, 9, 1, 0x01, {1, 0, 0, 0, 1}},
    {"ROXR.W 0001 by 1 with X set", ROX, RIGHT, W, 0x0001, 1, 1, 0x8000, {1, 1, 0, 0, 1}},
    {"ROXL.W 8000 by 17 (whole turn)", ROX, LEFT, W, 0x8000, 17, 0, 0x8000, {0, 1, 0, 0, 0}},
    {"ROXL.W 8000 by 18 (a turn and one)", ROX, LEFT, W, 0x8000, 18, 0, 0x0000, {1, 0, 1, 0, 1}},
    {"ROXL.L 00000001 by 33 with X set (whole turn)", ROX, LEFT, L, 0x00000001, 33, 1, 0x00000001,
     {1, 0, 0, 0, 1}},
    {"ROXR.L 00000001 by 34 (a turn and one)", ROX, RIGHT, L, 0x00000001, 34, 0, 0x00000000, {1, 0, 1, 0, 1}},
    {"ROXR.L 00000000 by 32 with X set", ROX, RIGHT, L, 0x00000000, 32, 1, 0x00000001, {0, 0, 0, 0, 0}},
};

void PrintTo(const shift_case& t, std::ostream* os) { *os << t.what; }

class FlagsShift : public ::testing::TestWithParam<shift_case> {};

TEST_P(FlagsShift, EdgeCase) {
    const shift_case& t = GetParam();
    set_flags({t.x_in, (u8)!t.f.n, (u8)!t.f.z, (u8)!t.f.v, (u8)!t.f.c});
    u32 r = m68k_shift_ops[shift_index(t.type, t.dir, t.size)](t.value, t.count);
    EXPECT_EQ(r, t.result);
    EXPECT_EQ(m68k.ccr_x, t.f.x) << "X";
    EXPECT_EQ(m68k.ccr_n, t.f.n) << "N";
    EXPECT_EQ(m68k.ccr_z, t.f.z) << "Z";
    EXPECT_EQ(m68k.ccr_v, t.f.v) << "V";
    EXPECT_EQ(m68k.ccr_c, t.f.c) << "C";
    // The model agrees with the table, so the sweep below checks the same
    // rule.
    shift_outcome m = step_model(t.type, t.dir, t.size, t.value, t.count, t.x_in);
    EXPECT_EQ(m.result, t.result) << "model";
    EXPECT_EQ(m.f.c, t.f.c) << "model C";
    EXPECT_EQ(m.f.v, t.f.v) << "model V";
}

INSTANTIATE_TEST_SUITE_P(Table, FlagsShift, ::testing::ValuesIn(edge_cases),
                         [](const ::testing::TestParamInfo<shift_case>& info) { return param_name(info.param.what); });

// The named routines sit at the index the opcode fields give.
TEST(FlagsShiftTable, RoutinesInOpcodeOrder) {
    const m68k_shift_fn expected[24] = {
        m68k_asr_b,  m68k_asr_w,  m68k_asr_l,  m68k_asl_b,  m68k_asl_w,  m68k_asl_l,  m68k_lsr_b,  m68k_lsr_w,
        m68k_lsr_l,  m68k_lsl_b,  m68k_lsl_w,  m68k_lsl_l,  m68k_roxr_b, m68k_roxr_w, m68k_roxr_l, m68k_roxl_b,
        m68k_roxl_w, m68k_roxl_l, m68k_ror_b,  m68k_ror_w,  m68k_ror_l,  m68k_rol_b,  m68k_rol_w,  m68k_rol_l,
    };
    for (int i = 0; i < 24; i++) EXPECT_EQ(m68k_shift_ops[i], expected[i]) << "index " << i;
}

// The common left shift serves all three widths.
TEST(FlagsShiftTable, AslByWidth) {
    m68k.ccr_x = 0;
    EXPECT_EQ(m68k_asl(0x4000, 1, 16), 0x8000u);
    EXPECT_EQ(m68k.ccr_v, 1);
    EXPECT_EQ(m68k_asl(0x40000000, 1, 32), 0x80000000u);
    EXPECT_EQ(m68k.ccr_v, 1);
    EXPECT_EQ(m68k_asl(0x4000, 1, 8), 0x00u);
    EXPECT_EQ(m68k.ccr_z, 1);
}

// A small deterministic generator, so that a failure repeats.
u32 next_random(u32* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed;
}

// Every routine, counts 0 to 63 (a register count modulo 64), both X
// values, flags preset at random; bytes exhaustively, words and longs over
// bit patterns and random values; junk above the operand size.
TEST(FlagsShiftSweep, EveryRoutineMatchesTheStepRule) {
    static const u32 patterns[] = {0x00000000, 0x00000001, 0x80000000, 0xFFFFFFFF, 0x7FFFFFFF, 0x40000000,
                                   0xC0000000, 0xAAAAAAAA, 0x55555555, 0x80000001, 0x00008000, 0x00007FFF,
                                   0x0000C000, 0x00004000, 0x0000FFFF, 0x00010000, 0x12345678};
    u32 seed = 12345;
    int failures = 0;
    for (int type = 0; type < 4; type++)
        for (int dir = 0; dir < 2; dir++)
            for (int size = 0; size < 3; size++) {
                const u32 bits = 8u << size;
                std::vector<u32> values;
                if (size == B) {
                    for (u32 v = 0; v < 256; v++) values.push_back(v);
                } else {
                    for (u32 p : patterns) values.push_back(p);
                    for (int i = 0; i < 48; i++) values.push_back(next_random(&seed));
                }
                for (u32 v : values)
                    for (u32 count = 0; count < 64; count++)
                        for (u8 x = 0; x < 2; x++) {
                            u32 junk = bits == 32 ? 0 : next_random(&seed) << bits;
                            u32 operand = bits == 32 ? v : ((v & ((1u << bits) - 1)) | junk);
                            u32 r = next_random(&seed);
                            set_flags({x, (u8)(r & 1), (u8)(r >> 1 & 1), (u8)(r >> 2 & 1), (u8)(r >> 3 & 1)});
                            u32 got = m68k_shift_ops[shift_index(type, dir, size)](operand, count);
                            shift_outcome want = step_model(type, dir, size, operand, count, x);
                            flags5 f = {m68k.ccr_x, m68k.ccr_n, m68k.ccr_z, m68k.ccr_v, m68k.ccr_c};
                            if (got != want.result || f.x != want.f.x || f.n != want.f.n || f.z != want.f.z ||
                                f.v != want.f.v || f.c != want.f.c) {
                                if (++failures <= 10)
                                    ADD_FAILURE() << "index " << shift_index(type, dir, size) << " value 0x"
                                                  << std::hex << operand << " count " << std::dec << count
                                                  << " X " << (int)x << ": got 0x" << std::hex << got
                                                  << " xnzvc " << (int)f.x << (int)f.n << (int)f.z << (int)f.v
                                                  << (int)f.c << ", want 0x" << want.result << " xnzvc "
                                                  << (int)want.f.x << (int)want.f.n << (int)want.f.z
                                                  << (int)want.f.v << (int)want.f.c;
                            }
                        }
            }
    EXPECT_EQ(failures, 0);
}

}  // namespace

// Operands as the interpreter reaches them: the memory rule at the top of
// the address space, the address-register steps, abs.W, indexing, PC-relative
// bases, immediates, MOVEM order and the Z rule of NEGX and ADDX.
#include <string>

#include "core/interp.h"
#include "tests/core/interp_test_support.h"

namespace {

// Each case pairs a program, found by its label, with a setup run before interp_run and a check
// run after it; several cases share one label, so one program is run with different starting
// state.
struct operand_case {
    const char* label;
    void (*setup)();
    void (*check)();
};

// Only X and Z are preset here, because the NEGX and ADDX cases below test just how Z and X carry
// over.
void set_flags(u8 x, u8 z) {
    m68k.ccr_x = x;
    m68k.ccr_z = z;
}

// The test runs each setup, then the labelled program, then the check; a case passes only if the
// program also ends with PROGRAM_EXITED.
const operand_case operand_cases[] = {
    // the memory rule: only the first address is masked; no wrap to 0
    {"move_long_from_a0",
     [] {
         // A long read at FFFFFE takes FFFFFE, FFFFFF, 1000000 and 1000001; a wrap to 0 would read
         // 0x1122AABB instead, which is why bytes 0 and 1 are set.
         m68k.a[0] = 0xFFFFFE;
         m68k_memory[0xFFFFFE] = 0x11;
         m68k_memory[0xFFFFFF] = 0x22;
         m68k_memory[0x1000000] = 0x33;  // the spare bytes
         m68k_memory[0x1000001] = 0x44;
         m68k_memory[0] = 0xAA;
         m68k_memory[1] = 0xBB;
     },
     [] { EXPECT_EQ(m68k.d[0], 0x11223344u) << "a long read at FFFFFE takes two spare bytes"; }},
    {"move_long_from_a0",
     [] {
         // The read takes FFFFFD to 1000000, so 0x10112233; a wrap would pick up AA from address 0
         // as the last byte.
         m68k.a[0] = 0xFFFFFD;
         m68k_memory[0xFFFFFD] = 0x10;
         m68k_memory[0xFFFFFE] = 0x11;
         m68k_memory[0xFFFFFF] = 0x22;
         m68k_memory[0x1000000] = 0x33;
         m68k_memory[0] = 0xAA;
     },
     [] { EXPECT_EQ(m68k.d[0], 0x10112233u); }},
    {"move_long_from_a0",
     [] {
         // Masking leaves FFFFFF, and the three following bytes come from the spare area, giving
         // 0x22334455.
         m68k.a[0] = 0xABFFFFFF;  // the top byte is ignored
         m68k_memory[0xFFFFFF] = 0x22;
         m68k_memory[0x1000000] = 0x33;
         m68k_memory[0x1000001] = 0x44;
         m68k_memory[0x1000002] = 0x55;
     },
     [] { EXPECT_EQ(m68k.d[0], 0x22334455u); }},
    {"move_word_to_a0",
     [] {
         // The high byte BE lands at FFFFFF and the low byte EF at 1000000; address 0 must stay
         // zero.
         m68k.a[0] = 0xFFFFFF;
         m68k.d[0] = 0xBEEF;
     },
     [] {
         EXPECT_EQ(m68k_memory[0xFFFFFF], 0xBE);
         EXPECT_EQ(m68k_memory[0x1000000], 0xEF);
         EXPECT_EQ(m68k_memory[0], 0x00) << "no wrap to address 0";
     }},
    {"move_word_to_a0",
     [] {
         // The word is stored big-endian at 4001 and 4002; the zero checks at 4000 and 4003 show
         // that exactly two bytes were written.
         m68k.a[0] = 0x4001;  // odd: no alignment check
         m68k.d[0] = 0xBEEF;
     },
     [] {
         EXPECT_EQ(m68k_read16(0x4001), 0xBEEF);
         EXPECT_EQ(m68k_memory[0x4000], 0x00);
         EXPECT_EQ(m68k_memory[0x4003], 0x00);
     }},
    // byte steps of A7 keep it even
    {"byte_postincrement_a7",
     [] {
         // A7 steps by 2 on a byte postincrement; the A6 case that follows steps by 1, as a
         // contrast.
         m68k.a[7] = 0x7000;
         m68k_memory[0x7000] = 0x5A;
     },
     [] {
         EXPECT_EQ(m68k.a[7], 0x7002u);
         EXPECT_EQ(m68k.d[0], 0x5Au);
     }},
    {"byte_postincrement_a6",
     [] {
         m68k.a[6] = 0x7000;
         m68k_memory[0x7000] = 0x5A;
     },
     [] {
         EXPECT_EQ(m68k.a[6], 0x7001u);
         EXPECT_EQ(m68k.d[0], 0x5Au);
     }},
    {"byte_predecrement_a7",
     [] {
         // A7 drops by 2 to 6FFE and the byte goes to the lower address, so 6FFF stays zero.
         m68k.a[7] = 0x7000;
         m68k.d[0] = 0x77;
     },
     [] {
         EXPECT_EQ(m68k.a[7], 0x6FFEu);
         EXPECT_EQ(m68k_memory[0x6FFE], 0x77);
         EXPECT_EQ(m68k_memory[0x6FFF], 0x00);
     }},
    // abs.W 8000 is FFFF8000, that is FF8000
    {"absolute_word_negative",
     [] {
         // Byte 8000 holds a different value, so reading a zero-extended address would give 0x11
         // instead of 0x99.
         m68k_memory[0xFF8000] = 0x99;
         m68k_memory[0x8000] = 0x11;
     },
     [] { EXPECT_EQ(m68k.d[0], 0x99u); }},
    // the index register's low word is sign-extended; .L takes all of it
    {"index_word",
     [] {
         // D1.W is FFFF, so the index is -1. With the program's displacement of 4 the address is
         // 4000+4-1=4003; the long case reads 4000+4+1FFFF=24003. Both bytes are set, so using the
         // wrong index size reads the other value.
         m68k.a[0] = 0x4000;
         m68k.d[1] = 0x0001FFFF;
         m68k_memory[0x4003] = 0x33;
         m68k_memory[0x24003] = 0x44;
     },
     [] { EXPECT_EQ(m68k.d[0], 0x33u) << "index -1"; }},
    {"index_long",
     [] {
         m68k.a[0] = 0x4000;
         m68k.d[1] = 0x0001FFFF;
         m68k_memory[0x4003] = 0x33;
         m68k_memory[0x24003] = 0x44;
     },
     [] { EXPECT_EQ(m68k.d[0], 0x44u) << "index 1FFFF"; }},
    // d16(PC) counts from the extension word
    {"pc_relative", [] {}, [] { EXPECT_EQ(m68k.d[0], 0x1234u); }},
    // a word written to an address register is sign-extended; no flags
    {"movea_word", [] { m68k_set_ccr(0x04); },
     [] {
         // CCR 0x04 (Z alone) was preset, so any flag change would show.
         EXPECT_EQ(m68k.a[3], 0xFFFF8000u);
         EXPECT_EQ(m68k_get_ccr(), 0x04u);
     }},
    // MOVEM.L D0-D7/A0-A6,-(A7): A6 at the top, D0 at the bottom
    {"movem_push_all",
     [] {
         // Fifteen registers take 60 bytes, so A7 ends at 0x6FC4. D0 to D7 fill 0x6FC4 to 0x6FE3,
         // and A0 to A6 start at 0x7000-28.
         for (int i = 0; i < 8; i++) m68k.d[i] = 0xD0000000u + (u32)i;
         for (int i = 0; i < 7; i++) m68k.a[i] = 0xA0000000u + (u32)i;
         m68k.a[7] = 0x7000;
     },
     [] {
         EXPECT_EQ(m68k.a[7], 0x7000u - 60);
         for (int i = 0; i < 8; i++) EXPECT_EQ(m68k_read32(0x7000 - 60 + 4 * i), 0xD0000000u + (u32)i) << "D" << i;
         for (int i = 0; i < 7; i++) EXPECT_EQ(m68k_read32(0x7000 - 28 + 4 * i), 0xA0000000u + (u32)i) << "A" << i;
     }},
    {"movem_pop_all",
     [] {
         m68k.a[7] = 0x6000;
         // Long i holds 0x10000000*(i+1)+i. Longs 0 to 7 go to D0 to D7 and longs 8 to 14 to A0 to
         // A6, which is why the A check uses i+9 and i+8; A7 then rises by 60.
         for (u32 i = 0; i < 15; i++) m68k_write32(0x6000 + 4 * i, 0x10000000u * (i + 1) + i);
     },
     [] {
         for (u32 i = 0; i < 8; i++) EXPECT_EQ(m68k.d[i], 0x10000000u * (i + 1) + i) << "D" << i;
         for (u32 i = 0; i < 7; i++) EXPECT_EQ(m68k.a[i], 0x10000000u * (i + 9) + i + 8) << "A" << i;
         EXPECT_EQ(m68k.a[7], 0x6000u + 60);
     }},
    // the base register is stored as it was before the instruction
    {"movem_push_base",
     [] {
         // A0 is stored at 6FFC with its value before the instruction (0x7000), D0 lies below it
         // at 6FF8, and A0 ends at 6FF8.
         m68k.d[0] = 0x11111111;
         m68k.a[0] = 0x7000;
     },
     [] {
         EXPECT_EQ(m68k_read32(0x6FFC), 0x7000u);
         EXPECT_EQ(m68k_read32(0x6FF8), 0x11111111u);
         EXPECT_EQ(m68k.a[0], 0x6FF8u);
     }},
    // words are sign-extended into data registers too
    {"movem_load_words",
     [] {
         // 8001 becomes FFFF8001 and replaces all of D0's 12345678, and 7FFE goes into A1 as
         // 00007FFE; A0 is checked to be unchanged.
         m68k.a[0] = 0x4000;
         m68k.d[0] = 0x12345678;
         m68k_write16(0x4000, 0x8001);
         m68k_write16(0x4002, 0x7FFE);
     },
     [] {
         EXPECT_EQ(m68k.d[0], 0xFFFF8001u);
         EXPECT_EQ(m68k.a[1], 0x00007FFEu);
         EXPECT_EQ(m68k.a[0], 0x4000u);
     }},
    // NEGX and ADDX clear Z on a non-zero result and otherwise leave it
    {"negx_byte",
     [] {
         // 0-0-0 is 0 in the low byte only, so the upper bytes must survive, Z keeps its preset 1,
         // and C and X stay clear.
         m68k.d[0] = 0x12345600;
         set_flags(0, 1);
     },
     [] {
         EXPECT_EQ(m68k.d[0], 0x12345600u);
         EXPECT_EQ(m68k.ccr_z, 1) << "NEGX of 0 with X clear leaves Z set";
         EXPECT_EQ(m68k.ccr_c, 0);
         EXPECT_EQ(m68k.ccr_x, 0);
     }},
    {"negx_byte",
     [] {
         // The same zero result with Z preset clear: Z must stay clear, so the routine never sets
         // Z itself.
         m68k.d[0] = 0x00;
         set_flags(0, 0);
     },
     [] { EXPECT_EQ(m68k.ccr_z, 0) << "NEGX of 0 with X clear leaves Z clear"; }},
    {"negx_byte",
     [] {
         // 0-1-0 is FF: Z clears, and N, C and X are set by the borrow.
         m68k.d[0] = 0x01;
         set_flags(0, 1);
     },
     [] {
         EXPECT_EQ(m68k.d[0], 0xFFu);
         EXPECT_EQ(m68k.ccr_z, 0) << "NEGX of 1 clears Z";
         EXPECT_EQ(m68k.ccr_n, 1);
         EXPECT_EQ(m68k.ccr_c, 1);
         EXPECT_EQ(m68k.ccr_x, 1);
     }},
    {"negx_byte",
     [] {
         // X set makes 0-0-1 equal FF, borrowing even from a zero operand.
         m68k.d[0] = 0x00;
         set_flags(1, 1);
     },
     [] {
         EXPECT_EQ(m68k.d[0], 0xFFu);
         EXPECT_EQ(m68k.ccr_z, 0);
         EXPECT_EQ(m68k.ccr_c, 1);
     }},
    {"addx_byte",
     [] {
         // FF+00+X is 100: the byte is 00, with a carry into C and X, and the preset Z of 1
         // survives.
         m68k.d[0] = 0xFF;
         m68k.d[1] = 0x00;
         set_flags(1, 1);
     },
     [] {
         EXPECT_EQ(m68k.d[0], 0x00u);
         EXPECT_EQ(m68k.ccr_z, 1);
         EXPECT_EQ(m68k.ccr_c, 1);
         EXPECT_EQ(m68k.ccr_x, 1);
     }},
    {"addx_byte",
     [] {
         // The same sum with Z preset clear must leave Z clear.
         m68k.d[0] = 0xFF;
         m68k.d[1] = 0x00;
         set_flags(1, 0);
     },
     [] { EXPECT_EQ(m68k.ccr_z, 0); }},
};

void PrintTo(const operand_case& t, std::ostream* os) { *os << t.label; }

// The InterpTest fixture is combined with a parameter interface, so every table case runs under
// that fixture.
class InterpOperands : public InterpTest, public ::testing::WithParamInterface<operand_case> {};

TEST_P(InterpOperands, Program) {
    const operand_case& t = GetParam();
    use_interpreter = 1;
    t.setup();
    EXPECT_EQ(interp_run(program(t.label)), PROGRAM_EXITED);
    t.check();
}

// The index is added to each test name because labels repeat and gtest needs unique names.
INSTANTIATE_TEST_SUITE_P(Table, InterpOperands, ::testing::ValuesIn(operand_cases),
                         [](const ::testing::TestParamInfo<operand_case>& info) {
                             return std::string(info.param.label) + "_" + std::to_string(info.index);
                         });

// Decoding alone: what the operand record holds and how far the extension
// words take interp_pc.
class InterpDecoding : public InterpTest {
protected:
    // The words are placed at SCRATCH and interp_pc points at them. The record is prefilled with
    // markers: the first two fields are kind and address, as the mode-7 test reads them, so any
    // field the decoder leaves alone stays recognisable.
    interp_operand decode(i32 mode, i32 reg, i32 size, std::initializer_list<u16> words, i32* result = nullptr) {
        poke_words(SCRATCH, words);
        interp_pc = SCRATCH;
        interp_operand op = {-1, 0xDEAD, -1, 0xBEEF};
        i32 r = interp_decode_ea(mode, reg, size, &op);
        if (result) *result = r;
        return op;
    }
};

// Mode 7 register 4 is the immediate. A byte takes the low byte of its one word (FF80 gives 80), a
// word takes one word, and a long takes two, moving interp_pc by 2, 2 and 4.
TEST_F(InterpDecoding, ImmediatesAreNotSignExtended) {
    interp_operand op = decode(7, 4, 0, {0xFF80});
    EXPECT_EQ(op.kind, OPERAND_IMMEDIATE);
    EXPECT_EQ(op.value, 0x80u) << "a byte immediate is the low byte of its word";
    EXPECT_EQ(interp_pc, SCRATCH + 2);

    op = decode(7, 4, 1, {0x8000});
    EXPECT_EQ(op.value, 0x8000u);
    EXPECT_EQ(interp_pc, SCRATCH + 2);

    op = decode(7, 4, 2, {0x8000, 0x0001});
    EXPECT_EQ(op.value, 0x80000001u);
    EXPECT_EQ(interp_pc, SCRATCH + 4);
}

// In these brief extension words, bit 15 chooses an A register, bits 14-12 give its number, bit 11
// makes the index long, and the low byte is the displacement. 0x1004 is D1.W plus 4, 0x1804 is
// D1.L plus 4, and 0xA0F0 is A2.W with F0 (-16).
TEST_F(InterpDecoding, Addresses) {
    interp_operand op = decode(7, 0, 1, {0x8000});
    EXPECT_EQ(op.kind, OPERAND_MEMORY);
    EXPECT_EQ(op.address & M68K_ADDRESS_MASK, 0xFF8000u) << "abs.W is sign-extended";

    op = decode(7, 2, 1, {0x0010});
    EXPECT_EQ(op.address, SCRATCH + 0x10) << "d16(PC) counts from the extension word";

    m68k.a[0] = 0x4000;
    m68k.d[1] = 0x0001FFFF;
    op = decode(6, 0, 0, {0x1004});
    EXPECT_EQ(op.address, 0x4003u) << "d8(A0,D1.W)";
    op = decode(6, 0, 0, {0x1804});
    EXPECT_EQ(op.address, 0x24003u) << "d8(A0,D1.L)";
    m68k.a[2] = 0x100;
    op = decode(6, 0, 0, {0xA0F0});
    EXPECT_EQ(op.address, 0x4000u + 0x100 - 0x10) << "d8(A0,A2.W), negative displacement";
}

// MOVE from SR writes a data register's low word and an address register
// sign-extended (0x40C8 + n is MOVE SR,An).
TEST_F(InterpTest, MoveFromSrToRegisters) {
    // D3 keeps its upper word 1234, while A2 gets 8015 sign-extended. TRAP #0 with the OS9_F_EXIT
    // word ends the program.
    m68k.d[3] = 0x12345678;
    m68k.a[2] = 0x12345678;
    m68k.sr_system = 0x80;  // the trace bit: SR 0x8015 is negative as a word
    m68k_set_ccr(0x15);
    poke_words(SCRATCH, {0x40C3, 0x40CA, 0x4E40, OS9_F_EXIT});
    EXPECT_EQ(interp_run(SCRATCH), PROGRAM_EXITED);
    EXPECT_EQ(m68k.d[3], 0x12348015u);
    EXPECT_EQ(m68k.a[2], 0xFFFF8015u);
    EXPECT_EQ(m68k_get_ccr(), 0x15u) << "flags unchanged";
}

// For each of these registers the decoder returns 0 and leaves both the record and interp_pc
// untouched.
TEST_F(InterpDecoding, Mode7Registers5To7AreNotDecoded) {
    for (i32 reg : {5, 6, 7}) {
        i32 result = 1;
        interp_operand op = decode(7, reg, 1, {0x1234}, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(op.kind, -1) << "the record is left as it was";
        EXPECT_EQ(op.address, 0xDEADu);
        EXPECT_EQ(interp_pc, SCRATCH);
    }
}

}  // namespace

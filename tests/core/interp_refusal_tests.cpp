// What the interpreter refuses and the CPU exceptions it raises: each ends
// the program with the fatal report and exit code 1.
#include <cstdio>
#include <string>

#include "tests/core/interp_test_support.h"

namespace {

struct refused_case {
    const char* what;
    u16 words[3];  // the opcode and any extension words
};

// A mask word follows each MOVEM; it selects D0.
const refused_case refused_cases[] = {
    {"line A", {0xA000}},
    {"line A, last word", {0xAFFF}},
    {"line F", {0xF000}},
    {"line F, last word", {0xFFFF}},
    {"TRAP #1", {0x4E41}},
    {"TRAP #15", {0x4E4F}},
    // line 0
    {"line 0, bits 11-9 = 7 (MOVES)", {0x0E00, 0x0000}},
    {"ORI with size 3", {0x00C0, 0x0000}},
    {"ANDI with size 3", {0x02C0, 0x0000}},
    {"SUBI with size 3", {0x04C0, 0x0000}},
    {"ADDI with size 3", {0x06C0, 0x0000}},
    {"EORI with size 3", {0x0AC0, 0x0000}},
    {"CMPI with size 3", {0x0CC0, 0x0000}},
    // line 4 with bit 8 clear
    {"4E00", {0x4E00}},
    {"4E3F", {0x4E3F}},
    {"MOVE USP (4E60)", {0x4E60}},
    {"MOVE USP (4E68)", {0x4E68}},
    {"RESET", {0x4E70}},
    {"STOP", {0x4E72, 0x2700}},
    {"RTE", {0x4E73}},
    {"RTD", {0x4E74, 0x0000}},
    {"TRAPV", {0x4E76}},
    {"4E78", {0x4E78}},
    {"MOVEC", {0x4E7A, 0x0000}},
    {"4E7F", {0x4E7F}},
    // line 4 with bit 8 set, sizes without an instruction
    {"CHK with size 0", {0x4100}},
    {"CHK with size 1", {0x4140}},
    {"line 4C, size 0", {0x4C00, 0x0000}},
    {"line 4C, size 1", {0x4C40, 0x0000}},
    // CLR with size 3
    {"CLR with size 3", {0x42C0}},
    // operands without an address
    {"JSR Dn", {0x4E80}},
    {"JSR An", {0x4E88}},
    {"JSR (An)+", {0x4E98}},
    {"JSR #imm", {0x4EBC, 0x0000}},
    {"JSR mode 7 reg 5", {0x4EBD}},
    {"JSR mode 7 reg 7", {0x4EBF}},
    {"JMP Dn", {0x4EC0}},
    {"JMP An", {0x4EC8}},
    {"JMP #imm", {0x4EFC, 0x0000}},
    {"JMP mode 7 reg 6", {0x4EFE}},
    {"LEA Dn", {0x41C0}},
    {"LEA An", {0x41C8}},
    {"LEA #imm", {0x41FC, 0x0000, 0x0000}},
    {"LEA mode 7 reg 5", {0x41FD}},
    {"PEA An", {0x4848}},
    {"PEA #imm", {0x487C, 0x0000, 0x0000}},
    {"PEA mode 7 reg 5", {0x487D}},
    {"MOVEM to memory, An", {0x48C8, 0x0001}},
    {"MOVEM to memory, #imm", {0x48FC, 0x0001}},
    {"MOVEM to memory, mode 7 reg 5", {0x48FD, 0x0001}},
    {"MOVEM to registers, Dn", {0x4CC0, 0x0001}},
    {"MOVEM to registers, An", {0x4CC8, 0x0001}},
    {"MOVEM to registers, #imm", {0x4CFC, 0x0001}},
    {"MOVEM to registers, mode 7 reg 7", {0x4CFF, 0x0001}},
    // encodings the 68000 does not define, refused on purpose
    {"MOVEQ with bit 8 set", {0x7101}},
    {"TAS An", {0x4AC8}},
    {"TST An", {0x4A48}},
    {"NBCD An (LINK.L)", {0x4808, 0x0000, 0x0000}},
    {"ORI.L to #imm", {0x00BC, 0x0000, 0x0000}},
    {"EORI.L to #imm", {0x0ABC, 0x0000, 0x0000}},
    {"CMPI to d16(PC)", {0x0C7A, 0x0000, 0x0000}},
    {"BTST #n to #imm", {0x083C, 0x0000, 0x0000}},
    {"MOVE.B from An", {0x1008}},
    {"MOVEA.B", {0x1040}},
    {"MOVE to #imm", {0x39C0}},
    {"MOVE to d16(PC)", {0x35C0, 0x0000}},
    {"MOVE from SR to #imm", {0x40FC, 0x0000}},
    {"ADDQ.B to An", {0x5208}},
    {"memory shift with bit 11 set (BFTST)", {0xE8C0, 0x0000}},
    {"memory shift of Dn", {0xE0C0}},
    {"PACK", {0x8140, 0x0000}},
    {"ADD mode 7 reg 5", {0xD07D}},
    {"DIVU mode 7 reg 6", {0x80FE}},
};

void PrintTo(const refused_case& t, std::ostream* os) { *os << t.what; }

class InterpRefused : public InterpTest, public ::testing::WithParamInterface<refused_case> {};

TEST_P(InterpRefused, EndsWithTheUnsupportedOpcodeReport) {
    const refused_case& t = GetParam();
    poke_words(SCRATCH, {t.words[0], t.words[1], t.words[2]});
    char message[100];
    snprintf(message, sizeof message, "FATAL: interpreter: unsupported opcode %04x at %06x", t.words[0], SCRATCH);
    EXPECT_EXIT(interp_run(SCRATCH), testing::ExitedWithCode(1), message) << t.what;
}

INSTANTIATE_TEST_SUITE_P(Table, InterpRefused, ::testing::ValuesIn(refused_cases),
                         [](const ::testing::TestParamInfo<refused_case>& info) {
                             char name[16];
                             snprintf(name, sizeof name, "op_%04x", info.param.words[0]);
                             return std::string(name);
                         });

// CPU exceptions: ILLEGAL names its own address; CHK and a zero divisor
// name the address after the instruction.
struct exception_case {
    const char* label;
    u32 d1;
    int vector;
    u32 offset;  // of the reported address from the label
};

const exception_case exception_cases[] = {
    {"illegal_instruction", 0, 4, 2},   // after a NOP
    {"chk_word", 0xFFFF, 6, 4},         // below 0
    {"chk_word", 0x8000, 6, 4},         // the most negative word
    {"chk_word", 11, 6, 4},             // above the bound 10
    {"chk_word", 0x7FFF, 6, 4},         // far above it
    {"divu_immediate_zero", 0, 5, 4},
    {"divs_register", 0x00010000, 5, 2},  // only the divisor's low word counts
};

void PrintTo(const exception_case& t, std::ostream* os) { *os << t.label << " with D1 " << std::hex << t.d1; }

class InterpException : public InterpTest, public ::testing::WithParamInterface<exception_case> {};

TEST_P(InterpException, EndsWithTheCpuExceptionReport) {
    const exception_case& t = GetParam();
    m68k.d[1] = t.d1;
    char message[100];
    snprintf(message, sizeof message, "FATAL: CPU exception %d at %06x \\(\\?\\)", t.vector,
             program(t.label) + t.offset);
    EXPECT_EXIT(interp_run(program(t.label)), testing::ExitedWithCode(1), message);
}

INSTANTIATE_TEST_SUITE_P(Table, InterpException, ::testing::ValuesIn(exception_cases),
                         [](const ::testing::TestParamInfo<exception_case>& info) {
                             return std::string(info.param.label) + "_" + std::to_string(info.index);
                         });

// CHK within its bound (0 to 10, compared on the signed low word) goes on.
TEST_F(InterpTest, ChkWithinBoundsGoesOn) {
    for (u32 d1 : {0u, 10u, 5u, 0xFFFF000Au, 0x00010000u}) {
        reset_machine();
        m68k.d[1] = d1;
        EXPECT_EQ(interp_run(program("chk_word")), PROGRAM_EXITED) << std::hex << d1;
        EXPECT_EQ(m68k.insn_count, 2) << std::hex << d1;
    }
}

}  // namespace

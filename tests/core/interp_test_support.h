// The machine the interpreter's tests run on: the fixture translation and
// its kernel doubles, plus the assembled programs of interp_programs.s at
// 0x2000, found by label, and a system-call double that records every call.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/core.h"
#include "tests/core/kernel_double.h"
#include "translated/fixture/fixture_translation.h"

constexpr u32 PROGRAMS_BASE = 0x2000;
// What interp_run returns when a program's F$Exit leaves the interpreter.
constexpr u32 PROGRAM_EXITED = PC_CHILD_EXITED;
constexpr u32 OS9_F_EXIT = 6;
// Free memory for poked code and data, between the programs and the stack.
constexpr u32 SCRATCH = 0x5000;

struct os9_call_record {
    u32 code;
    u32 next;
    i32 call_depth;  // call_68k nesting at the time of the call
    i64 clock;       // m68k.insn_count as the kernel saw it
};

struct interp_kernel {
    std::vector<os9_call_record> calls;
    // Call code -> result. Codes not listed go on in line, except F$Exit,
    // which leaves with PROGRAM_EXITED.
    std::map<u32, u32> answers;
    // When non-zero, every call moves the deadline here.
    i64 deadline_from_call;
    // Added to the clock by every call, as time the kernel spends.
    i64 clock_per_call;
};
extern interp_kernel ik;

// The address of a label of interp_programs.s; fails the test when missing.
u32 program(const char* label);

// Writes 16-bit words at an address.
void poke_words(u32 address, std::initializer_list<u16> words);

class InterpTest : public ::testing::Test {
protected:
    // A fresh machine (see test_machine_reset) with the programs loaded,
    // the recording system-call double installed, the clock at 0 with no
    // deadline and the note line already logged. A fatal report writes no
    // memory dump.
    void SetUp() override { reset_machine(); }
    // The same again, for the next case of a table.
    void reset_machine();
};

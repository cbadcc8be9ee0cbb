// The registers, flags and clock that a run of 68000 code leaves, to compare
// one run with another.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/m68k.h"

struct run_outcome {
    u32 d[8], a[8];
    u32 ccr;
    i64 clock;
};

inline run_outcome take_outcome() {
    run_outcome o;
    memcpy(o.d, m68k.d, sizeof o.d);
    memcpy(o.a, m68k.a, sizeof o.a);
    o.ccr = m68k_get_ccr();
    o.clock = m68k.insn_count;
    return o;
}

inline void expect_same(const run_outcome& got, const run_outcome& want) {
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(got.d[i], want.d[i]) << "D" << i;
        EXPECT_EQ(got.a[i], want.a[i]) << "A" << i;
    }
    EXPECT_EQ(got.ccr, want.ccr) << "CCR";
    EXPECT_EQ(got.clock, want.clock) << "clock";
}

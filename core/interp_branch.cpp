// Lines 5 and 6: ADDQ, SUBQ, Scc, DBcc, and the branches BRA, BSR, Bcc.
#include "core/interp.h"

namespace {

// The count sits in bits 9-11, where 0 encodes 8. ADDQ.L #8,A0 is 0x5088, whose field is 0, so
// this returns 8.
INTERP_INLINE u32 quick_value(u32 op) {
    u32 q = (op >> 9) & 7;
    return q ? q : 8;
}

// ADDQ and SUBQ: an address register changes whole and keeps the flags.
template <int SUB, int SZ, int M>
INTERP_INLINE interp_result quick_operation(u32 op, u32 pc) {
    u32 q = quick_value(op);
    if constexpr (M == 1) {
        // The whole 32-bit register changes whatever SZ is, and no flag is touched. SUBQ adds the
        // two's complement, 0 - q.
        m68k.a[op & 7] += SUB ? 0u - q : q;
    } else {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o, pc);
        u32 v = interp_read_operand(o, SZ);
        interp_write_operand(o, SZ, SUB ? interp_sub<SZ>(v, q) : interp_add<SZ>(v, q));
    }
    return pc;
}
template <int SZ, int M>
struct op_addq {
    static interp_result run(u32 op, u32 pc, i64) { return quick_operation<0, SZ, M>(op, pc); }
};
template <int SZ, int M>
struct op_subq {
    static interp_result run(u32 op, u32 pc, i64) { return quick_operation<1, SZ, M>(op, pc); }
};

template <int CC, int M>
struct op_scc {
    static interp_result run(u32 op, u32 pc, i64) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 0, &o, pc);
        interp_write_operand(o, 0, interp_test_condition(CC) ? 0xFF : 0x00);
        return pc;
    }
};

template <int CC>
struct op_dbcc {
    static interp_result run(u32 op, u32 pc, i64) {
        u32 base = pc;
        // Fetched before the condition test, so the returned pc lies past the displacement word
        // even when the loop is not taken. base is the address of that word.
        u32 displacement = (u32)(i32)(i16)interp_fetch16(pc);
        if (interp_test_condition(CC)) return pc;
        u32& d = m68k.d[op & 7];
        // Only the low word counts down. A counter that wraps from 0 to 0xFFFF ends the loop:
        // 0x00120000 becomes 0x0012FFFF and falls through.
        u32 counter = (d - 1) & 0xFFFF;
        d = (d & 0xFFFF0000) | counter;
        if (counter == 0xFFFF) return pc;
        return interp_branch_to(base + displacement);
    }
};

template <int CC>
struct op_bcc {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        u32 base = pc;
        // A zero low byte means a 16-bit displacement follows. 0x60FE gives -2, so the target base
        // - 2 is the BRA itself.
        u32 displacement = (op & 0xFF) ? (u32)(i32)(i8)(op & 0xFF) : (u32)(i32)(i16)interp_fetch16(pc);
        // Condition 1 encodes BSR, which always calls, with pc as the return address.
        if constexpr (CC == 1) {
            return interp_call_to(base + displacement, pc, clock);
        } else {
            if (interp_test_condition(CC)) return interp_branch_to(base + displacement);
            return pc;
        }
    }
};

}  // namespace

interp_handler interp_decode_line5_6(u32 op) {
    int cc = (op >> 8) & 0xF;
    if ((op >> 12) == 6) return interp_pick_n<op_bcc, 16>(cc);
    u32 mode = (op >> 3) & 7;
    int m = interp_ea_index(mode, op & 7);
    int size = (op >> 6) & 3;
    if (size == 3) {
        // Size 3 with mode 1 is DBcc; the other modes are Scc.
        if (mode == 1) return interp_pick_n<op_dbcc, 16>(cc);
        return interp_pick_allowed<op_scc, 16>(cc, m, EA_DATA_ALT);
    }
    u32 allowed = size == 0 ? EA_DATA_ALT : EA_ALTERABLE;  // no byte arithmetic on An
    return (op & 0x100) ? interp_pick_allowed<op_subq>(size, m, allowed)
                        : interp_pick_allowed<op_addq>(size, m, allowed);
}

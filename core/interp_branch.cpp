// Lines 5 and 6: ADDQ, SUBQ, Scc, DBcc, and the branches BRA, BSR, Bcc.
#include "core/interp.h"

namespace {

INTERP_INLINE u32 quick_value(u32 op) {
    u32 q = (op >> 9) & 7;
    return q ? q : 8;
}

// ADDQ and SUBQ: an address register changes whole and keeps the flags.
template <int SUB, int SZ, int M>
INTERP_INLINE void quick_operation(u32 op) {
    u32 q = quick_value(op);
    if constexpr (M == 1) {
        m68k.a[op & 7] += SUB ? 0u - q : q;
    } else {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o);
        u32 v = interp_read_operand(o, SZ);
        interp_write_operand(o, SZ, SUB ? interp_sub_flags(v, q, SZ, 0, 1) : interp_add_flags(v, q, SZ, 0, 1));
    }
}
template <int SZ, int M>
struct op_addq {
    static void run(u32 op) { quick_operation<0, SZ, M>(op); }
};
template <int SZ, int M>
struct op_subq {
    static void run(u32 op) { quick_operation<1, SZ, M>(op); }
};

template <int CC, int M>
struct op_scc {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 0, &o);
        interp_write_operand(o, 0, interp_test_condition(CC) ? 0xFF : 0x00);
    }
};

template <int CC>
struct op_dbcc {
    static void run(u32 op) {
        u32 base = interp_pc;
        u32 displacement = (u32)(i32)(i16)interp_fetch16();
        if (interp_test_condition(CC)) return;
        u32& d = m68k.d[op & 7];
        u32 counter = (d - 1) & 0xFFFF;
        d = (d & 0xFFFF0000) | counter;
        if (counter != 0xFFFF) {
            interp_branch_taken = 1;
            interp_jump(base + displacement);
        }
    }
};

template <int CC>
struct op_bcc {
    static void run(u32 op) {
        u32 base = interp_pc;
        u32 displacement = (op & 0xFF) ? (u32)(i32)(i8)(op & 0xFF) : (u32)(i32)(i16)interp_fetch16();
        if constexpr (CC == 1) {
            interp_call(base + displacement);
        } else if (interp_test_condition(CC)) {
            interp_branch_taken = 1;
            interp_jump(base + displacement);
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
        if (mode == 1) return interp_pick_n<op_dbcc, 16>(cc);
        return interp_pick_allowed<op_scc, 16>(cc, m, EA_DATA_ALT);
    }
    u32 allowed = size == 0 ? EA_DATA_ALT : EA_ALTERABLE;  // no byte arithmetic on An
    return (op & 0x100) ? interp_pick_allowed<op_subq>(size, m, allowed)
                        : interp_pick_allowed<op_addq>(size, m, allowed);
}

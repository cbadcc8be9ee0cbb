// Line E: shifts and rotates of a data register and of a memory word,
// through the flag-exact routines.
#include "core/interp.h"

namespace {

// KIND is 2 x type + direction: the row of the shift table.
template <int KIND, int SZ>
struct op_shift_register {
    static interp_result run(u32 op, u32 pc, i64) {
        u32 count = (op & 0x20) ? m68k.d[(op >> 9) & 7] % 64 : (((op >> 9) & 7) ? (op >> 9) & 7 : 8);
        u32& d = m68k.d[op & 7];
        u32 r = m68k_shift_ops[3 * KIND + SZ](d & size_masks[SZ], count);
        d = (d & ~size_masks[SZ]) | (r & size_masks[SZ]);
        return pc;
    }
};

template <int KIND, int M>
struct op_shift_memory {
    static interp_result run(u32 op, u32 pc, i64) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o, pc);
        interp_write_operand(o, 1, m68k_shift_ops[3 * KIND + 1](interp_read_operand(o, 1), 1));
        return pc;
    }
};

// Picked like a mode-indexed handler; only the eight kinds exist.
template <int SZ, int KIND>
struct op_shift_register_by_size {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        if constexpr (KIND < 8) return op_shift_register<KIND, SZ>::run(op, pc, clock);
        return pc;
    }
};

}  // namespace

interp_handler interp_decode_line_e(u32 op) {
    int size = (op >> 6) & 3;
    int direction = (op >> 8) & 1;
    if (size == 3) {
        if (op & 0x800) return nullptr;
        int m = interp_ea_index((op >> 3) & 7, op & 7);
        int kind = 2 * ((op >> 9) & 3) + direction;
        return interp_pick_allowed<op_shift_memory, 8>(kind, m, EA_MEM_ALT);
    }
    int kind = 2 * ((op >> 3) & 3) + direction;
    return interp_pick_ea<op_shift_register_by_size>(size, kind);
}

// Lines 8, 9, B, C and D: OR, AND, EOR, ADD, SUB, CMP in both directions,
// the address forms ADDA, SUBA, CMPA, the extended and decimal forms
// ADDX, SUBX, ABCD, SBCD, CMPM, the multiplications and divisions, and EXG.
#include "core/interp.h"

namespace {

// Operation kinds shared by combine and the handler templates; K_CMP computes as K_SUB does but
// keeps X and the destination.
enum { K_OR, K_AND, K_EOR, K_ADD, K_SUB, K_CMP };

// Applies kind K at size SZ and sets the flags: the logic kinds through interp_logic_flags (V and
// C cleared), ADD with X set, SUB and CMP through interp_sub, whose SET_X is 1 only for K_SUB, so
// CMP leaves X as it was.
template <int K, int SZ>
INTERP_INLINE u32 combine(u32 dest, u32 src) {
    if constexpr (K == K_OR || K == K_AND || K == K_EOR) {
        u32 r = K == K_OR ? dest | src : K == K_AND ? dest & src : dest ^ src;
        interp_logic_flags(r, SZ);
        return r;
    } else if constexpr (K == K_ADD) {
        return interp_add<SZ>(dest, src);
    } else {
        return interp_sub<SZ, K == K_SUB>(dest, src);
    }
}

// <op> ea,Dn: Dn = Dn <op> operand (CMP only sets the flags).
template <int K, int SZ, int M>
INTERP_INLINE interp_result to_register(u32 op, u32 pc) {
    interp_operand o;
    // Decoding also moves pc past any extension words, so the returned pc is the next instruction
    // with no bits above it, and the run loop stays on its straight-line path.
    interp_decode_m<M>(op & 7, SZ, &o, pc);
    u32 v = interp_read_operand(o, SZ);
    u32& dn = m68k.d[(op >> 9) & 7];
    // Only the low SZ bits take part and only they are written back: ADD.B #1 with Dn = 0x123456FF
    // leaves 0x12345600 with C, X and Z set.
    u32 r = combine<K, SZ>(dn & size_masks[SZ], v);
    if constexpr (K != K_CMP) dn = (dn & ~size_masks[SZ]) | (r & size_masks[SZ]);
    return pc;
}

// <op> Dn,ea: ea = operand <op> Dn.
template <int K, int SZ, int M>
INTERP_INLINE interp_result to_memory(u32 op, u32 pc) {
    interp_operand o;
    // Decoded once for both the read and the write, so (An)+ and -(An) step the register a single
    // time and the result lands where the operand came from.
    interp_decode_m<M>(op & 7, SZ, &o, pc);
    u32 v = interp_read_operand(o, SZ);
    // The operand is the destination and Dn the source, so SUB Dn,ea stores ea minus Dn.
    interp_write_operand(o, SZ, combine<K, SZ>(v, m68k.d[(op >> 9) & 7] & size_masks[SZ]));
    return pc;
}

// Wraps a body in a struct whose static run has the handler's signature, with the size and mode
// index as template parameters in the order the pickers expect; the clock goes unused.
#define ARITH_OP(name, body, kind) \
    template <int SZ, int M> \
    struct name { \
        static interp_result run(u32 op, u32 pc, i64) { return body<kind, SZ, M>(op, pc); } \
    };
ARITH_OP(op_or_dn, to_register, K_OR)
ARITH_OP(op_and_dn, to_register, K_AND)
ARITH_OP(op_add_dn, to_register, K_ADD)
ARITH_OP(op_sub_dn, to_register, K_SUB)
ARITH_OP(op_cmp_dn, to_register, K_CMP)
ARITH_OP(op_or_ea, to_memory, K_OR)
ARITH_OP(op_and_ea, to_memory, K_AND)
ARITH_OP(op_eor_ea, to_memory, K_EOR)
ARITH_OP(op_add_ea, to_memory, K_ADD)
ARITH_OP(op_sub_ea, to_memory, K_SUB)
#undef ARITH_OP

// ADDA, SUBA, CMPA; SZ 1 is the word form (operand sign-extended), 2 long.
template <int K, int SZ, int M>
INTERP_INLINE interp_result address_operation(u32 op, u32 pc) {
    interp_operand o;
    interp_decode_m<M>(op & 7, SZ, &o, pc);
    u32 v = interp_read_operand(o, SZ);
    // The word form sign-extends before the 32-bit operation: CMPA.W #$FFFF,A0 with A0 =
    // 0xFFFFFFFF compares equal and sets Z.
    if constexpr (SZ == 1) v = (u32)(i32)(i16)v;
    u32& an = m68k.a[(op >> 9) & 7];
    // ADDA and SUBA change no flags; CMPA sets them at long size and leaves X alone.
    if constexpr (K == K_ADD) an += v;
    if constexpr (K == K_SUB) an -= v;
    if constexpr (K == K_CMP) interp_sub<2, 0>(an, v);
    return pc;
}
template <int SZ, int M>
struct op_adda {
    static interp_result run(u32 op, u32 pc, i64) { return address_operation<K_ADD, SZ, M>(op, pc); }
};
template <int SZ, int M>
struct op_suba {
    static interp_result run(u32 op, u32 pc, i64) { return address_operation<K_SUB, SZ, M>(op, pc); }
};
template <int SZ, int M>
struct op_cmpa {
    static interp_result run(u32 op, u32 pc, i64) { return address_operation<K_CMP, SZ, M>(op, pc); }
};

// ADDX, SUBX: register form Dy,Dx or memory form -(Ay),-(Ax); Z is only
// ever cleared.
template <int SUB, int SZ>
struct op_extended {
    static interp_result run(u32 op, u32 pc, i64) {
        u32 x = (op >> 9) & 7, y = op & 7;
        // Saved because the flag helpers set Z from this result alone.
        u8 z = m68k.ccr_z;
        u32 r;
        // Bit 3 selects -(Ay),-(Ax); the source register steps down before the destination's, so
        // with x equal to y the two reads come from consecutive operands.
        if (op & 8) {
            m68k.a[y] -= interp_step_size(y, SZ);
            interp_operand src = {OPERAND_MEMORY, m68k.a[y], 0, 0};
            u32 s = interp_read_operand(src, SZ);
            m68k.a[x] -= interp_step_size(x, SZ);
            interp_operand dst = {OPERAND_MEMORY, m68k.a[x], 0, 0};
            u32 d = interp_read_operand(dst, SZ);
            r = SUB ? interp_sub_flags(d, s, SZ, m68k.ccr_x, 1) : interp_add_flags(d, s, SZ, m68k.ccr_x, 1);
            interp_write_operand(dst, SZ, r);
        } else {
            interp_operand dst = {OPERAND_DREG, 0, (i32)x, 0};
            u32 d = m68k.d[x], s = m68k.d[y];
            r = SUB ? interp_sub_flags(d, s, SZ, m68k.ccr_x, 1) : interp_add_flags(d, s, SZ, m68k.ccr_x, 1);
            interp_write_operand(dst, SZ, r);
        }
        // A zero result keeps the earlier Z and any other clears it, so across a chain of ADDX or
        // SUBX Z stays set only if every part was zero.
        m68k.ccr_z = r ? 0 : z;
        return pc;
    }
};
// The unnamed mode parameter only gives the two-parameter shape the picker needs; the decoder asks
// for mode index 0, as op_extended reads the form from bit 3.
template <int SZ, int>
struct op_addx {
    static interp_result run(u32 op, u32 pc, i64 clock) { return op_extended<0, SZ>::run(op, pc, clock); }
};
template <int SZ, int>
struct op_subx {
    static interp_result run(u32 op, u32 pc, i64 clock) { return op_extended<1, SZ>::run(op, pc, clock); }
};

// ABCD, SBCD: Dy,Dx or -(Ay),-(Ax).
template <int SUB>
interp_result decimal_operation(u32 op, u32 pc) {
    // Byte-sized only: the memory form predecrements Ay then Ax as ADDX does, and the register
    // form replaces just the low byte of Dx.
    u32 x = (op >> 9) & 7, y = op & 7;
    if (op & 8) {
        m68k.a[y] -= interp_step_size(y, 0);
        u32 s = m68k_read8(m68k.a[y]);
        m68k.a[x] -= interp_step_size(x, 0);
        u32 d = m68k_read8(m68k.a[x]);
        m68k_write8(m68k.a[x], SUB ? m68k_sbcd(d, s) : m68k_abcd(d, s));
    } else {
        u32 r = SUB ? m68k_sbcd(m68k.d[x], m68k.d[y]) : m68k_abcd(m68k.d[x], m68k.d[y]);
        m68k.d[x] = (m68k.d[x] & 0xFFFFFF00) | r;
    }
    return pc;
}
interp_result op_abcd(u32 op, u32 pc, i64) { return decimal_operation<0>(op, pc); }
interp_result op_sbcd(u32 op, u32 pc, i64) { return decimal_operation<1>(op, pc); }

template <int SZ, int>
struct op_cmpm {
    static interp_result run(u32 op, u32 pc, i64) {
        u32 x = (op >> 9) & 7, y = op & 7;
        // Each address is taken before its register steps, giving (Ay)+ and (Ax)+; the flags are
        // those of destination minus source, with X untouched.
        interp_operand src = {OPERAND_MEMORY, m68k.a[y], 0, 0};
        m68k.a[y] += interp_step_size(y, SZ);
        u32 s = interp_read_operand(src, SZ);
        interp_operand dst = {OPERAND_MEMORY, m68k.a[x], 0, 0};
        m68k.a[x] += interp_step_size(x, SZ);
        interp_sub<SZ, 0>(interp_read_operand(dst, SZ), s);
        return pc;
    }
};

template <int SIGNED, int M>
struct op_mul {
    static interp_result run(u32 op, u32 pc, i64) {
        interp_operand o;
        // The operand is a word and the 16 by 16 product fills all of Dn, with N and Z from it:
        // MULS with low word 0xFFFF and operand 2 gives 0xFFFFFFFE and sets N.
        interp_decode_m<M>(op & 7, 1, &o, pc);
        u32 w = interp_read_operand(o, 1);
        u32& dn = m68k.d[(op >> 9) & 7];
        u32 r = SIGNED ? (u32)((i32)(i16)dn * (i32)(i16)w) : (dn & 0xFFFF) * w;
        dn = r;
        interp_logic_flags(r, 2);
        return pc;
    }
};

template <int SIGNED, int M>
struct op_div {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o, pc);
        // Read at word size; the rest of the division, flags included, is left to m68k_divs_w and
        // m68k_divu_w, given the register number and pc.
        u32 divisor = interp_read_operand(o, 1);
        i32 reg = (op >> 9) & 7;
        m68k.insn_count = clock;  // a zero divisor ends the program
        if (SIGNED)
            m68k_divs_w(reg, divisor, pc);
        else
            m68k_divu_w(reg, divisor, pc);
        return pc;
    }
};

void exchange(u32& a, u32& b) {
    u32 t = a;
    a = b;
    b = t;
}
interp_result op_exg_dd(u32 op, u32 pc, i64) {
    exchange(m68k.d[(op >> 9) & 7], m68k.d[op & 7]);
    return pc;
}
interp_result op_exg_aa(u32 op, u32 pc, i64) {
    exchange(m68k.a[(op >> 9) & 7], m68k.a[op & 7]);
    return pc;
}
interp_result op_exg_da(u32 op, u32 pc, i64) {
    exchange(m68k.d[(op >> 9) & 7], m68k.a[op & 7]);
    return pc;
}

// Source modes of the ea,Dn forms: An is no byte operand.
u32 any_source(int size) { return size == 0 ? EA_ALL & ~EA_AN : EA_ALL; }

}  // namespace

interp_handler interp_decode_arith(u32 op) {
    u32 line = op >> 12;
    u32 mode = (op >> 3) & 7;
    int m = interp_ea_index(mode, op & 7);
    // Size 3 marks the forms with their own size rules: DIVU/DIVS, MULU/MULS, ADDA, SUBA and CMPA.
    int size = (op >> 6) & 3;
    bool to_ea = op & 0x100;
    bool register_pair = to_ea && mode <= 1;  // the Dy,Dx / -(Ay),-(Ax) forms
    switch (line) {
    case 0x8:
        // Bit 8 is the variant: clear picks DIVU (SIGNED 0), set picks DIVS.
        if (size == 3) return interp_pick_allowed<op_div, 2>(to_ea, m, EA_DATA);
        // SBCD has only a byte form; other sizes of this encoding are refused.
        if (register_pair) return size == 0 ? op_sbcd : nullptr;
        // OR Dn,ea takes only memory alterable modes, as a register destination is the ea,Dn form.
        return to_ea ? interp_pick_allowed<op_or_ea>(size, m, EA_MEM_ALT)
                     : interp_pick_allowed<op_or_dn>(size, m, EA_DATA);
    case 0xC:
        if (size == 3) return interp_pick_allowed<op_mul, 2>(to_ea, m, EA_DATA);
        if (register_pair) {
            // opmode is bits 3-8; for EXG D0,D1 (0xC141) it is 0x28. 0x20 and 0x21 are ABCD's
            // register and memory forms, 0x29 EXG of two address registers, 0x31 a data with an
            // address register.
            u32 opmode = (op >> 3) & 0x3F;
            if (opmode == 0x20 || opmode == 0x21) return op_abcd;
            if (opmode == 0x28) return op_exg_dd;
            if (opmode == 0x29) return op_exg_aa;
            if (opmode == 0x31) return op_exg_da;
            return nullptr;
        }
        return to_ea ? interp_pick_allowed<op_and_ea>(size, m, EA_MEM_ALT)
                     : interp_pick_allowed<op_and_dn>(size, m, EA_DATA);
    case 0x9:
    case 0xD: {
        bool add = line == 0xD;
        if (size == 3) {
            // Bit 8 picks the long form (variant 2) or the word form (variant 1); every mode is
            // accepted, An and immediates included.
            int variant = to_ea ? 2 : 1;
            return add ? interp_pick_allowed<op_adda>(variant, m, EA_ALL)
                       : interp_pick_allowed<op_suba>(variant, m, EA_ALL);
        }
        if (register_pair) return add ? interp_pick_ea<op_addx>(size, 0) : interp_pick_ea<op_subx>(size, 0);
        if (to_ea)
            return add ? interp_pick_allowed<op_add_ea>(size, m, EA_MEM_ALT)
                       : interp_pick_allowed<op_sub_ea>(size, m, EA_MEM_ALT);
        return add ? interp_pick_allowed<op_add_dn>(size, m, any_source(size))
                   : interp_pick_allowed<op_sub_dn>(size, m, any_source(size));
    }
    default:  // 0xB
        if (size == 3) return interp_pick_allowed<op_cmpa>(to_ea ? 2 : 1, m, EA_ALL);
        // Checked before EOR; mode 0 with bit 8 stays EOR Dn,Dy, so line B has no register-pair
        // form.
        if (to_ea && mode == 1) return interp_pick_ea<op_cmpm>(size, 0);
        if (to_ea) return interp_pick_allowed<op_eor_ea>(size, m, EA_DATA_ALT);
        return interp_pick_allowed<op_cmp_dn>(size, m, any_source(size));
    }
}

// Line 4: the single-operand group, MOVEM, LEA, PEA, CHK, the SR and CCR
// moves, JSR, JMP, RTS, RTR, LINK, UNLK, TRAP #0 and ILLEGAL.
#include "core/interp.h"

namespace {

INTERP_INLINE u32& register_n(u32 n) { return n < 8 ? m68k.d[n] : m68k.a[n - 8]; }

template <int M>
INTERP_INLINE u32 effective_address(u32 op) {
    interp_operand o = {};
    interp_decode_m<M>(op & 7, 2, &o);
    return o.address;
}

template <int SZ, int M>
struct op_negx {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o);
        u8 z = m68k.ccr_z;
        u32 r = interp_sub_flags(0, interp_read_operand(o, SZ), SZ, m68k.ccr_x, 1);
        m68k.ccr_z = r ? 0 : z;
        interp_write_operand(o, SZ, r);
    }
};

template <int SZ, int M>
struct op_clr {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o);
        interp_write_operand(o, SZ, 0);
        m68k.ccr_n = 0;
        m68k.ccr_z = 1;
        m68k.ccr_v = 0;
        m68k.ccr_c = 0;
    }
};

template <int SZ, int M>
struct op_neg {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o);
        interp_write_operand(o, SZ, interp_sub_flags(0, interp_read_operand(o, SZ), SZ, 0, 1));
    }
};

template <int SZ, int M>
struct op_not {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o);
        u32 r = ~interp_read_operand(o, SZ) & size_masks[SZ];
        interp_write_operand(o, SZ, r);
        interp_logic_flags(r, SZ);
    }
};

template <int SZ, int M>
struct op_tst {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o);
        interp_logic_flags(interp_read_operand(o, SZ), SZ);
    }
};

template <int, int M>
struct op_move_from_sr {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o);
        interp_write_operand(o, 1, m68k_get_sr());
    }
};

template <int, int M>
struct op_move_to_ccr {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o);
        m68k_set_ccr(interp_read_operand(o, 1));
    }
};

template <int, int M>
struct op_move_to_sr {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o);
        m68k_set_sr(interp_read_operand(o, 1));
    }
};

template <int, int M>
struct op_nbcd {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 0, &o);
        interp_write_operand(o, 0, m68k_sbcd(0, interp_read_operand(o, 0)));
    }
};

template <int, int M>
struct op_tas {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 0, &o);
        u32 v = interp_read_operand(o, 0);
        interp_logic_flags(v, 0);
        interp_write_operand(o, 0, v | 0x80);
    }
};

template <int, int M>
struct op_pea {
    static void run(u32 op) {
        u32 address = effective_address<M>(op);
        m68k.a[7] -= 4;
        m68k_write32(m68k.a[7], address);
    }
};

template <int, int M>
struct op_lea {
    static void run(u32 op) { m68k.a[(op >> 9) & 7] = effective_address<M>(op); }
};

template <int, int M>
struct op_chk {
    static void run(u32 op) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o);
        i16 bound = (i16)interp_read_operand(o, 1);
        i16 value = (i16)m68k.d[(op >> 9) & 7];
        if (value < 0 || value > bound) report_cpu_exception(6, interp_pc);
    }
};

template <int, int M>
struct op_jsr {
    static void run(u32 op) { interp_call(effective_address<M>(op)); }
};

template <int, int M>
struct op_jmp {
    static void run(u32 op) {
        u32 target = effective_address<M>(op);
        if constexpr (M == 9 || M == 10) interp_branch_taken = 1;
        interp_jump(target);
    }
};

// MOVEM registers to memory; SZ 1 moves words, 2 longs.
template <int SZ, int M>
struct op_movem_to_memory {
    static void run(u32 op) {
        u32 mask = interp_fetch16();
        constexpr u32 step = SZ == 1 ? 2 : 4;
        if constexpr (M == 4) {
            // -(An): mask bit 0 is A7, bit 15 is D0; An gets the final address.
            u32 reg = op & 7;
            u32 address = m68k.a[reg];
            for (u32 i = 0; i < 16; i++) {
                if (!(mask >> i & 1)) continue;
                address -= step;
                u32 v = register_n(15 - i);
                if constexpr (SZ == 1) m68k_write16(address, v); else m68k_write32(address, v);
            }
            m68k.a[reg] = address;
        } else {
            u32 address = effective_address<M>(op);
            for (u32 i = 0; i < 16; i++) {
                if (!(mask >> i & 1)) continue;
                u32 v = register_n(i);
                if constexpr (SZ == 1) m68k_write16(address, v); else m68k_write32(address, v);
                address += step;
            }
        }
    }
};

// MOVEM memory to registers; words are sign-extended into any register.
template <int SZ, int M>
struct op_movem_to_registers {
    static void run(u32 op) {
        u32 mask = interp_fetch16();
        constexpr u32 step = SZ == 1 ? 2 : 4;
        u32 reg = op & 7;
        u32 address = M == 3 ? m68k.a[reg] : effective_address<M>(op);
        for (u32 i = 0; i < 16; i++) {
            if (!(mask >> i & 1)) continue;
            register_n(i) = SZ == 1 ? (u32)(i32)(i16)m68k_read16(address) : m68k_read32(address);
            address += step;
        }
        if constexpr (M == 3) m68k.a[reg] = address;
    }
};

void op_swap(u32 op) {
    u32& d = m68k.d[op & 7];
    d = d << 16 | d >> 16;
    interp_logic_flags(d, 2);
}

void op_ext_w(u32 op) {
    u32& d = m68k.d[op & 7];
    u32 w = (u32)(u16)(i16)(i8)d;
    d = (d & 0xFFFF0000) | w;
    interp_logic_flags(w, 1);
}

void op_ext_l(u32 op) {
    u32& d = m68k.d[op & 7];
    d = (u32)(i32)(i16)d;
    interp_logic_flags(d, 2);
}

void op_illegal(u32) { report_cpu_exception(4, interp_pc - 2); }

void op_trap0(u32) {
    u32 code = interp_fetch16();
    u32 next = interp_pc;
    u32 r = os9_syscall(code, next);
    if (r != next) {
        interp_pc = r;
        interp_leave = 1;
    }
}

void op_link(u32 op) {
    u32 reg = op & 7;
    u32 displacement = (u32)(i32)(i16)interp_fetch16();
    m68k.a[7] -= 4;
    m68k_write32(m68k.a[7], m68k.a[reg]);
    m68k.a[reg] = m68k.a[7];
    m68k.a[7] += displacement;
}

void op_unlk(u32 op) {
    u32 reg = op & 7;
    m68k.a[7] = m68k.a[reg];
    m68k.a[reg] = m68k_read32(m68k.a[7]);
    m68k.a[7] += 4;
}

void op_nop(u32) {}

void op_rts(u32) {
    u32 target = m68k_read32(m68k.a[7]);
    m68k.a[7] += 4;
    interp_jump(target);
}

void op_rtr(u32) {
    m68k_set_ccr(m68k_read16(m68k.a[7]) & 0xFF);
    u32 target = m68k_read32(m68k.a[7] + 2);
    m68k.a[7] += 6;
    interp_jump(target);
}

// An instruction without a size variant, and one with the three sizes.
template <template <int, int> class OP>
interp_handler single(int m, u32 allowed) {
    return interp_pick_allowed<OP, 1>(0, m, allowed);
}
template <template <int, int> class OP>
interp_handler sized(int size, int m, u32 allowed) {
    return interp_pick_allowed<OP>(size, m, allowed);
}

interp_handler decode_line4e(u32 op) {
    u32 low = op & 0xFF;
    int m = interp_ea_index((op >> 3) & 7, op & 7);
    if (low == 0x40) return op_trap0;
    if (low >= 0x50 && low <= 0x57) return op_link;
    if (low >= 0x58 && low <= 0x5F) return op_unlk;
    if (low == 0x71) return op_nop;
    if (low == 0x75) return op_rts;
    if (low == 0x77) return op_rtr;
    if (low >= 0x80 && low <= 0xBF) return single<op_jsr>(m, EA_CONTROL);
    if (low >= 0xC0) return single<op_jmp>(m, EA_CONTROL);
    return nullptr;  // TRAP #1-15, MOVE USP, RESET, STOP, RTE, TRAPV and the rest
}

}  // namespace

interp_handler interp_decode_line4(u32 op) {
    u32 mode = (op >> 3) & 7;
    int m = interp_ea_index(mode, op & 7);
    int size = (op >> 6) & 3;
    if (op & 0x100) {
        if (size == 3) return single<op_lea>(m, EA_CONTROL);
        if (size == 2) return single<op_chk>(m, EA_DATA);
        return nullptr;
    }
    switch ((op >> 8) & 0xF) {
    // MOVE from SR also writes an address register (sign-extended), which
    // the 68000 itself does not define.
    case 0x0: return size == 3 ? single<op_move_from_sr>(m, EA_ALTERABLE) : sized<op_negx>(size, m, EA_DATA_ALT);
    case 0x2: return size == 3 ? nullptr : sized<op_clr>(size, m, EA_DATA_ALT);
    case 0x4: return size == 3 ? single<op_move_to_ccr>(m, EA_DATA) : sized<op_neg>(size, m, EA_DATA_ALT);
    case 0x6: return size == 3 ? single<op_move_to_sr>(m, EA_DATA) : sized<op_not>(size, m, EA_DATA_ALT);
    case 0x8:
        if (size == 0) return single<op_nbcd>(m, EA_DATA_ALT);
        if (size == 1) return mode == 0 ? op_swap : single<op_pea>(m, EA_CONTROL);
        if (mode == 0) return size == 2 ? op_ext_w : op_ext_l;
        return sized<op_movem_to_memory>(size - 1, m, EA_CONTROL_ALT | EA_PREDEC);
    case 0xA:
        if (op == 0x4AFC) return op_illegal;
        return size == 3 ? single<op_tas>(m, EA_DATA_ALT) : sized<op_tst>(size, m, EA_DATA_ALT);
    case 0xC: return size >= 2 ? sized<op_movem_to_registers>(size - 1, m, EA_CONTROL | EA_POSTINC) : nullptr;
    case 0xE: return decode_line4e(op);
    default: return nullptr;
    }
}

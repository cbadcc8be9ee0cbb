// Line 4: the single-operand group, MOVEM, LEA, PEA, CHK, the SR and CCR
// moves, JSR, JMP, RTS, RTR, LINK, UNLK, TRAP #0 and ILLEGAL.
#include "core/interp.h"

namespace {

// Numbers 0-7 name D0-D7 and 8-15 name A0-A7, the order of the MOVEM mask.
INTERP_INLINE u32& register_n(u32 n) { return n < 8 ? m68k.d[n] : m68k.a[n - 8]; }

template <int M>
INTERP_INLINE u32 effective_address(u32 op, u32& pc) {
    // Decoded at long size only so that o.address holds the computed address; the operand itself
    // is never read.
    interp_operand o = {};
    interp_decode_m<M>(op & 7, 2, &o, pc);
    return o.address;
}

template <int SZ, int M>
struct op_negx {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o, pc);
        // Z is saved because NEGX may only clear it. A nonzero result clears Z and a zero result
        // keeps the old value, so a chain of NEGX over a multi-word number leaves Z set only if
        // every word is zero.
        u8 z = m68k.ccr_z;
        // Computes 0 minus the operand minus X.
        u32 r = interp_sub_flags(0, interp_read_operand(o, SZ), SZ, m68k.ccr_x, 1);
        m68k.ccr_z = r ? 0 : z;
        interp_write_operand(o, SZ, r);
        return pc;
    }
};

template <int SZ, int M>
struct op_clr {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o, pc);
        interp_write_operand(o, SZ, 0);
        // X keeps its value.
        m68k.ccr_n = 0;
        m68k.ccr_z = 1;
        m68k.ccr_v = 0;
        m68k.ccr_c = 0;
        return pc;
    }
};

template <int SZ, int M>
struct op_neg {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o, pc);
        interp_write_operand(o, SZ, interp_sub<SZ>(0, interp_read_operand(o, SZ)));
        return pc;
    }
};

template <int SZ, int M>
struct op_not {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o, pc);
        // The mask keeps the result and its flags within the operand size: byte 0x0F gives
        // 0xFFFFFFF0, which is masked to 0xF0.
        u32 r = ~interp_read_operand(o, SZ) & size_masks[SZ];
        interp_write_operand(o, SZ, r);
        interp_logic_flags(r, SZ);
        return pc;
    }
};

template <int SZ, int M>
struct op_tst {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, SZ, &o, pc);
        interp_logic_flags(interp_read_operand(o, SZ), SZ);
        return pc;
    }
};

template <int, int M>
struct op_move_from_sr {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o, pc);
        interp_write_operand(o, 1, m68k_get_sr());
        return pc;
    }
};

template <int, int M>
struct op_move_to_ccr {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o, pc);
        m68k_set_ccr(interp_read_operand(o, 1));
        return pc;
    }
};

template <int, int M>
struct op_move_to_sr {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o, pc);
        m68k_set_sr(interp_read_operand(o, 1));
        return pc;
    }
};

template <int, int M>
struct op_nbcd {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 0, &o, pc);
        // Decimal subtraction from zero.
        interp_write_operand(o, 0, m68k_sbcd(0, interp_read_operand(o, 0)));
        return pc;
    }
};

template <int, int M>
struct op_tas {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 0, &o, pc);
        u32 v = interp_read_operand(o, 0);
        // The flags come from the value before bit 7 is set.
        interp_logic_flags(v, 0);
        interp_write_operand(o, 0, v | 0x80);
        return pc;
    }
};

template <int, int M>
struct op_pea {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        // The address is taken before A7 drops, so PEA 4(A7) pushes the old A7 plus 4.
        u32 address = effective_address<M>(op, pc);
        m68k.a[7] -= 4;
        m68k_write32(m68k.a[7], address);
        return pc;
    }
};

template <int, int M>
struct op_lea {
    static interp_result run(u32 op, u32 pc, i64) {
        m68k.a[(op >> 9) & 7] = effective_address<M>(op, pc);
        return pc;
    }
};

template <int, int M>
struct op_chk {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        interp_operand o;
        interp_decode_m<M>(op & 7, 1, &o, pc);
        // Bound and Dn are both compared as signed words. A low word of 0xFFFF in Dn is -1 and
        // raises vector 6, as does any value above the bound.
        i16 bound = (i16)interp_read_operand(o, 1);
        i16 value = (i16)m68k.d[(op >> 9) & 7];
        if (value < 0 || value > bound) interp_cpu_exception(6, pc, clock);
        return pc;
    }
};

template <int, int M>
struct op_jsr {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        u32 target = effective_address<M>(op, pc);
        // pc points past any extension words and serves as the return address.
        return interp_call_to(target, pc, clock);
    }
};

template <int, int M>
struct op_jmp {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        u32 target = effective_address<M>(op, pc);
        // Mode indices 9 and 10 go through interp_branch_to, as Bcc does. Every other mode goes
        // through interp_jump_to, as RTS does.
        if constexpr (M == 9 || M == 10) return interp_branch_to(target);
        return interp_jump_to(target);
    }
};

// MOVEM registers to memory; SZ 1 moves words, 2 longs.
template <int SZ, int M>
struct op_movem_to_memory {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        // The mask word comes before the extension words of the address.
        u32 mask = interp_fetch16(pc);
        constexpr u32 step = SZ == 1 ? 2 : 4;
        if constexpr (M == 4) {
            // -(An): mask bit 0 is A7, bit 15 is D0; An gets the final address.
            u32 reg = op & 7;
            u32 address = m68k.a[reg];
            // Bits are walked upward while the address goes down, so A7 is stored first and D0
            // last, and memory ends up in ascending register order. A mask of 0x8000 stores D0.
            for (u32 i = 0; i < 16; i++) {
                if (!(mask >> i & 1)) continue;
                // The address drops before each store.
                address -= step;
                // If An itself is in the list, its starting value is stored, because a[reg]
                // changes only after the loop.
                u32 v = register_n(15 - i);
                if constexpr (SZ == 1) m68k_write16(address, v); else m68k_write32(address, v);
            }
            m68k.a[reg] = address;
        } else {
            // Control modes start at the address and store upward, beginning with D0.
            u32 address = effective_address<M>(op, pc);
            for (u32 i = 0; i < 16; i++) {
                if (!(mask >> i & 1)) continue;
                u32 v = register_n(i);
                if constexpr (SZ == 1) m68k_write16(address, v); else m68k_write32(address, v);
                address += step;
            }
        }
        return pc;
    }
};

// MOVEM memory to registers; words are sign-extended into any register.
template <int SZ, int M>
struct op_movem_to_registers {
    static interp_result run(u32 op, u32 pc, i64 clock) {
        u32 mask = interp_fetch16(pc);
        constexpr u32 step = SZ == 1 ? 2 : 4;
        u32 reg = op & 7;
        // Mode 3 takes the address straight from An; the other modes compute it.
        u32 address = M == 3 ? m68k.a[reg] : effective_address<M>(op, pc);
        for (u32 i = 0; i < 16; i++) {
            if (!(mask >> i & 1)) continue;
            register_n(i) = SZ == 1 ? (u32)(i32)(i16)m68k_read16(address) : m68k_read32(address);
            address += step;
        }
        // The final address is written after the loop, so it replaces any value just loaded into
        // An when An is in the mask.
        if constexpr (M == 3) m68k.a[reg] = address;
        return pc;
    }
};

interp_result op_swap(u32 op, u32 pc, i64) {
    u32& d = m68k.d[op & 7];
    // The halves exchange, so 0x12345678 becomes 0x56781234. Flags are set from the 32-bit result.
    d = d << 16 | d >> 16;
    interp_logic_flags(d, 2);
    return pc;
}

interp_result op_ext_w(u32 op, u32 pc, i64) {
    u32& d = m68k.d[op & 7];
    // Byte to word: 0x12345680 gives w = 0xFF80, and D becomes 0x1234FF80.
    u32 w = (u32)(u16)(i16)(i8)d;
    d = (d & 0xFFFF0000) | w;
    interp_logic_flags(w, 1);
    return pc;
}

interp_result op_ext_l(u32 op, u32 pc, i64) {
    u32& d = m68k.d[op & 7];
    // Word to long; the whole register is replaced.
    d = (u32)(i32)(i16)d;
    interp_logic_flags(d, 2);
    return pc;
}

// pc is past the opcode word, so pc - 2 reports the opcode's own address.
interp_result op_illegal(u32, u32 pc, i64 clock) { interp_cpu_exception(4, pc - 2, clock); }

// The kernel sees the clock; an answer other than the next address (a
// sleeping process, an exited child, a signal handler, F$RTE elsewhere)
// leaves the interpreter.
interp_result op_trap0(u32, u32 pc, i64 clock) {
    // The word after TRAP is the kernel function code. pc then points past it, and that is the
    // address the kernel's answer is compared against.
    u32 code = interp_fetch16(pc);
    m68k.insn_count = clock;
    u32 r = os9_syscall(code, pc);
    if (r != pc) return r | INTERP_CALLED_OUT | INTERP_LEAVE;
    return pc | INTERP_CALLED_OUT;
}

interp_result op_link(u32 op, u32 pc, i64) {
    u32 reg = op & 7;
    u32 displacement = (u32)(i32)(i16)interp_fetch16(pc);
    // Pushes An, makes An the frame pointer, then moves A7 by the signed displacement. LINK A6,#-8
    // with A7 = 0x1000 stores at 0xFFC, sets A6 to 0xFFC and sets A7 to 0xFF4.
    m68k.a[7] -= 4;
    m68k_write32(m68k.a[7], m68k.a[reg]);
    m68k.a[reg] = m68k.a[7];
    m68k.a[7] += displacement;
    return pc;
}

interp_result op_unlk(u32 op, u32 pc, i64) {
    u32 reg = op & 7;
    // Undoes LINK: A7 returns to the frame pointer, and An pops its old value.
    m68k.a[7] = m68k.a[reg];
    m68k.a[reg] = m68k_read32(m68k.a[7]);
    m68k.a[7] += 4;
    return pc;
}

interp_result op_nop(u32, u32 pc, i64) { return pc; }

interp_result op_rts(u32, u32, i64) {
    u32 target = m68k_read32(m68k.a[7]);
    m68k.a[7] += 4;
    return interp_jump_to(target);
}

interp_result op_rtr(u32, u32, i64) {
    // The low byte of the stacked word becomes the CCR. The PC follows at A7+2, and A7 rises by 6
    // in all.
    m68k_set_ccr(m68k_read16(m68k.a[7]) & 0xFF);
    u32 target = m68k_read32(m68k.a[7] + 2);
    m68k.a[7] += 6;
    return interp_jump_to(target);
}

// An instruction without a size variant, and one with the three sizes.
template <template <int, int> class OP>
interp_handler single(int m, u32 allowed) {
    // One handler per mode, as variant 0 of 1.
    return interp_pick_allowed<OP, 1>(0, m, allowed);
}
template <template <int, int> class OP>
interp_handler sized(int size, int m, u32 allowed) {
    return interp_pick_allowed<OP>(size, m, allowed);
}

interp_handler decode_line4e(u32 op) {
    u32 low = op & 0xFF;
    int m = interp_ea_index((op >> 3) & 7, op & 7);
    // Dispatch is on the low byte: 0x40 TRAP #0, 0x50-0x57 LINK, 0x58-0x5F UNLK, 0x71 NOP, 0x75
    // RTS, 0x77 RTR, 0x80-0xBF JSR, 0xC0-0xFF JMP.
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
    // With bit 8 set, size 3 is LEA and size 2 is CHK; the other sizes have no handler.
    if (op & 0x100) {
        if (size == 3) return single<op_lea>(m, EA_CONTROL);
        if (size == 2) return single<op_chk>(m, EA_DATA);
        return nullptr;
    }
    // Bit 8 is clear here, so bits 8-11 take only even values.
    switch ((op >> 8) & 0xF) {
    // MOVE from SR also writes an address register (sign-extended), which
    // the 68000 itself does not define.
    case 0x0: return size == 3 ? single<op_move_from_sr>(m, EA_ALTERABLE) : sized<op_negx>(size, m, EA_DATA_ALT);
    case 0x2: return size == 3 ? nullptr : sized<op_clr>(size, m, EA_DATA_ALT);
    case 0x4: return size == 3 ? single<op_move_to_ccr>(m, EA_DATA) : sized<op_neg>(size, m, EA_DATA_ALT);
    case 0x6: return size == 3 ? single<op_move_to_sr>(m, EA_DATA) : sized<op_not>(size, m, EA_DATA_ALT);
    case 0x8:
        if (size == 0) return single<op_nbcd>(m, EA_DATA_ALT);
        // Size 0 is NBCD. Size 1 with mode 0 is SWAP and otherwise PEA. Sizes 2 and 3 with mode 0
        // are EXT.W and EXT.L.
        if (size == 1) return mode == 0 ? op_swap : single<op_pea>(m, EA_CONTROL);
        if (mode == 0) return size == 2 ? op_ext_w : op_ext_l;
        // MOVEM size 2 becomes variant 1 (words) and size 3 becomes variant 2 (longs).
        return sized<op_movem_to_memory>(size - 1, m, EA_CONTROL_ALT | EA_PREDEC);
    case 0xA:
        // ILLEGAL is matched as a whole opcode before TAS, whose size field it shares.
        if (op == 0x4AFC) return op_illegal;
        return size == 3 ? single<op_tas>(m, EA_DATA_ALT) : sized<op_tst>(size, m, EA_DATA_ALT);
    // Sizes 0 and 1 in this row have no handler.
    case 0xC: return size >= 2 ? sized<op_movem_to_registers>(size - 1, m, EA_CONTROL | EA_POSTINC) : nullptr;
    case 0xE: return decode_line4e(op);
    default: return nullptr;
    }
}

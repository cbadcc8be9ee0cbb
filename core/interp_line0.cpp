// Line 0: bit operations, immediate arithmetic and logic, the immediate
// forms to CCR and SR, and MOVEP.
#include "core/interp.h"

namespace {

// BTST, BCHG, BCLR, BSET (kind 0-3) on a bit number; a data register holds
// 32 bits, memory one byte.
template <int KIND, int M>
INTERP_INLINE interp_result bit_operation(u32 op, u32 bit_number, u32 pc) {
    // A data register is tested as a long and memory as a byte.
    constexpr i32 size = M == 0 ? 2 : 0;
    interp_operand o;
    interp_decode_m<M>(op & 7, size, &o, pc);
    u32 v = interp_read_operand(o, size);
    // The bit number wraps modulo 32 for a register and modulo 8 for memory, so bit 33 on D0 tests
    // bit 1.
    u32 bit = 1u << (bit_number & (M == 0 ? 31 : 7));
    // Z is the inverse of the bit as it was before the change; no other flag moves.
    m68k.ccr_z = (v & bit) == 0;
    // BTST writes nothing back.
    if constexpr (KIND == 0) return pc;
    if constexpr (KIND == 1) v ^= bit;
    if constexpr (KIND == 2) v &= ~bit;
    if constexpr (KIND == 3) v |= bit;
    interp_write_operand(o, size, v);
    return pc;
}

template <int KIND, int M>
struct bit_dynamic {
    static interp_result run(u32 op, u32 pc, i64) { return bit_operation<KIND, M>(op, m68k.d[(op >> 9) & 7], pc); }
};

template <int KIND, int M>
struct bit_static {
    static interp_result run(u32 op, u32 pc, i64) {
        // Only the low byte of the extension word names the bit.
        u32 bit_number = interp_fetch16(pc) & 0xFF;
        return bit_operation<KIND, M>(op, bit_number, pc);
    }
};

enum { IMM_OR, IMM_AND, IMM_SUB, IMM_ADD, IMM_EOR, IMM_CMP };

template <int KIND, int SZ, int M>
INTERP_INLINE interp_result immediate_operation(u32 op, u32 pc) {
    // The immediate is fetched before the destination is decoded, because its words come first in
    // the instruction stream.
    u32 imm = interp_fetch_immediate(SZ, pc);
    interp_operand o;
    interp_decode_m<M>(op & 7, SZ, &o, pc);
    u32 v = interp_read_operand(o, SZ);
    u32 r;
    if constexpr (KIND == IMM_OR || KIND == IMM_AND || KIND == IMM_EOR) {
        r = KIND == IMM_OR ? v | imm : KIND == IMM_AND ? v & imm : v ^ imm;
        interp_logic_flags(r, SZ);
    } else if constexpr (KIND == IMM_SUB) {
        r = interp_sub<SZ>(v, imm);
    } else if constexpr (KIND == IMM_ADD) {
        r = interp_add<SZ>(v, imm);
    } else {
        // CMPI keeps only the flags of the subtraction and writes nothing.
        interp_sub<SZ, 0>(v, imm);
        return pc;
    }
    interp_write_operand(o, SZ, r);
    return pc;
}

#define IMMEDIATE_OP(name, kind) \
    template <int SZ, int M> \
    struct name { \
        static interp_result run(u32 op, u32 pc, i64) { return immediate_operation<kind, SZ, M>(op, pc); } \
    };
IMMEDIATE_OP(op_ori, IMM_OR)
IMMEDIATE_OP(op_andi, IMM_AND)
IMMEDIATE_OP(op_subi, IMM_SUB)
IMMEDIATE_OP(op_addi, IMM_ADD)
IMMEDIATE_OP(op_eori, IMM_EOR)
IMMEDIATE_OP(op_cmpi, IMM_CMP)
#undef IMMEDIATE_OP

u32 combine(u32 sel, u32 a, u32 b) { return sel == 0 ? a | b : sel == 1 ? a & b : a ^ b; }

interp_result op_to_ccr(u32 op, u32 pc, i64) {
    // Bits 9-11 pick the operation: 0 ORI, 1 ANDI, and 5 EORI, which combine's last branch handles
    // as exclusive or. Only the low byte of the immediate word applies, and m68k_set_ccr keeps
    // bits 0-4.
    m68k_set_ccr(combine((op >> 9) & 7, m68k_get_ccr(), interp_fetch16(pc) & 0xFF));
    return pc;
}
interp_result op_to_sr(u32 op, u32 pc, i64) {
    u32 sel = (op >> 9) & 7;
    // sel 5 is mapped to combine's exclusive-or selector. m68k_set_sr then keeps only the masked
    // system bits.
    m68k_set_sr(combine(sel == 5 ? 2 : sel, m68k_get_sr(), interp_fetch16(pc)));
    return pc;
}

interp_result op_movep(u32 op, u32 pc, i64) {
    // The address is An plus a signed 16-bit displacement, and the bytes go to every other
    // address.
    u32 address = m68k.a[op & 7] + (u32)(i32)(i16)interp_fetch16(pc);
    u32& dn = m68k.d[(op >> 9) & 7];
    switch ((op >> 6) & 3) {
    case 0: dn = (dn & 0xFFFF0000) | (u32)m68k_read8(address) << 8 | m68k_read8(address + 2); break;
    case 1:
        // Memory holding 0x12, 0x34, 0x56 and 0x78 at address, +2, +4 and +6 gives 0x12345678. The
        // word form in case 0 leaves the upper word of Dn as it was.
        dn = (u32)m68k_read8(address) << 24 | (u32)m68k_read8(address + 2) << 16 |
             (u32)m68k_read8(address + 4) << 8 | m68k_read8(address + 6);
        break;
    case 2:
        m68k_write8(address, dn >> 8);
        m68k_write8(address + 2, dn);
        break;
    default:
        m68k_write8(address, dn >> 24);
        m68k_write8(address + 2, dn >> 16);
        m68k_write8(address + 4, dn >> 8);
        m68k_write8(address + 6, dn);
        break;
    }
    return pc;
}

}  // namespace

interp_handler interp_decode_line0(u32 op) {
    u32 mode = (op >> 3) & 7;
    int m = interp_ea_index(mode, op & 7);
    u32 field = (op >> 6) & 3;
    // Bit 8 marks two things: the dynamic bit operations, whose bit number comes from Dn, and
    // MOVEP, which uses mode 1.
    if (op & 0x100) {
        if (mode == 1) return op_movep;
        // BTST may also read non-alterable operands; the other three need a data-alterable one.
        return interp_pick_allowed<bit_dynamic, 4>((int)field, m, field == 0 ? EA_DATA : EA_DATA_ALT);
    }
    u32 sel = (op >> 9) & 7;
    if (sel == 4) {
        // The static BTST excludes immediate, since its extension word already holds the bit
        // number.
        return interp_pick_allowed<bit_static, 4>((int)field, m, field == 0 ? EA_DATA & ~EA_IMM : EA_DATA_ALT);
    }
    if (sel == 7) return nullptr;
    // ORI, ANDI and EORI with EA index 11 are the CCR and SR forms: field 0 is CCR and field 1 is
    // SR.
    if ((sel == 0 || sel == 1 || sel == 5) && m == 11) {
        if (field == 0) return op_to_ccr;
        if (field == 1) return op_to_sr;
        return nullptr;
    }
    // Size field 3 is not an immediate instruction here.
    if (field == 3) return nullptr;
    switch (sel) {
    case 0: return interp_pick_allowed<op_ori>((int)field, m, EA_DATA_ALT);
    case 1: return interp_pick_allowed<op_andi>((int)field, m, EA_DATA_ALT);
    case 2: return interp_pick_allowed<op_subi>((int)field, m, EA_DATA_ALT);
    case 3: return interp_pick_allowed<op_addi>((int)field, m, EA_DATA_ALT);
    case 5: return interp_pick_allowed<op_eori>((int)field, m, EA_DATA_ALT);
    // The default case is sel 6, CMPI; sel 4 and sel 7 returned above.
    default: return interp_pick_allowed<op_cmpi>((int)field, m, EA_DATA_ALT);
    }
}

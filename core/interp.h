// The interpreter's building blocks: the operand record, effective-address
// decoding, operand reads and writes, the add/sub flag rules, the branch
// conditions, and the opcode handler table. The decoding functions are
// inline so that handlers specialised on an addressing mode fold them into
// straight-line code.
//
// Handlers carry the program counter in a register: each takes the address
// after its opcode word and answers the address of the next instruction,
// with bits above it that tell the run loop what else happened (see
// interp_result). interp_pc is the state of interp_step alone.
#pragma once

#include <array>
#include <utility>

#include "core/core.h"

#define INTERP_INLINE __attribute__((always_inline)) inline

enum {
    OPERAND_DREG = 0,
    OPERAND_AREG = 1,
    OPERAND_MEMORY = 2,
    OPERAND_IMMEDIATE = 3,
};

struct interp_operand {
    i32 kind;
    u32 address;  // memory operand
    i32 reg;      // register operand
    u32 value;    // immediate operand
};

constexpr u32 size_masks[3] = {0xFF, 0xFFFF, 0xFFFFFFFF};
constexpr u32 sign_bits[3] = {0x80, 0x8000, 0x80000000};
constexpr u32 size_increments[3] = {1, 2, 4};

// ---- what a handler answers ----
// The low 32 bits are the address of the next instruction. Any bit above
// them sends the run loop off its straight-line path, so one comparison
// per instruction covers them all.
using interp_result = u64;
// Control went elsewhere than to the next instruction (a jump, a call, a
// return): the run loop looks at the translated window again.
constexpr interp_result INTERP_JUMPED = 1ull << 32;
// A taken branch (BRA, Bcc, DBcc, JMP d16(PC) and d8(PC,Xn)), which is a
// jump too: a backward one ends the run once the deadline is reached.
constexpr interp_result INTERP_BRANCHED = 1ull << 33;
// Stop interpreting and hand the address to the run loop's caller.
constexpr interp_result INTERP_LEAVE = 1ull << 34;
// The instruction called out of the interpreter (system call, translated
// code), which may have moved the clock and the deadline.
constexpr interp_result INTERP_CALLED_OUT = 1ull << 35;

// A handler: the opcode word, the address after it, and the clock with this
// instruction counted. A handler that calls out of the interpreter or ends
// the program first stores the clock in m68k.insn_count.
using interp_handler = interp_result (*)(u32 opcode, u32 pc, i64 clock);

// ---- instruction stream ----
INTERP_INLINE u32 interp_fetch16(u32& pc) {
    u32 w = m68k_read16(pc);
    pc += 2;
    return w;
}
INTERP_INLINE u32 interp_fetch32(u32& pc) {
    u32 hi = interp_fetch16(pc);
    return hi << 16 | interp_fetch16(pc);
}
// An immediate operand: two words for a long, else one word masked to the
// size (a byte immediate is the low byte of its word).
INTERP_INLINE u32 interp_fetch_immediate(i32 size, u32& pc) {
    return size == 2 ? interp_fetch32(pc) : interp_fetch16(pc) & size_masks[size];
}

INTERP_INLINE u32 interp_index_address(u32 base, u32& pc) {
    u32 w = interp_fetch16(pc);
    u32 index_reg = w >> 12;
    u32 index = index_reg < 8 ? m68k.d[index_reg] : m68k.a[index_reg - 8];
    if (!(w & 0x800)) index = (u32)(i32)(i16)index;
    return base + (u32)(i32)(i8)(w & 0xFF) + index;
}

// Steps of (An)+ and -(An): a byte access through A7 keeps it even.
INTERP_INLINE u32 interp_step_size(int reg, int size) {
    return (reg == 7 && size == 0) ? 2 : size_increments[size];
}

INTERP_INLINE i32 interp_decode_ea(i32 mode, i32 reg, i32 size, interp_operand* out, u32& pc) {
    switch (mode) {
    case 0: out->kind = OPERAND_DREG; out->reg = reg; return 1;
    case 1: out->kind = OPERAND_AREG; out->reg = reg; return 1;
    case 2: out->kind = OPERAND_MEMORY; out->address = m68k.a[reg]; return 1;
    case 3:
        out->kind = OPERAND_MEMORY;
        out->address = m68k.a[reg];
        m68k.a[reg] += interp_step_size(reg, size);
        return 1;
    case 4:
        out->kind = OPERAND_MEMORY;
        m68k.a[reg] -= interp_step_size(reg, size);
        out->address = m68k.a[reg];
        return 1;
    case 5:
        out->kind = OPERAND_MEMORY;
        out->address = m68k.a[reg] + (u32)(i32)(i16)interp_fetch16(pc);
        return 1;
    case 6: out->kind = OPERAND_MEMORY; out->address = interp_index_address(m68k.a[reg], pc); return 1;
    default: break;
    }
    switch (reg) {
    case 0: out->kind = OPERAND_MEMORY; out->address = (u32)(i32)(i16)interp_fetch16(pc); return 1;
    case 1: out->kind = OPERAND_MEMORY; out->address = interp_fetch32(pc); return 1;
    case 2: {
        u32 base = pc;
        out->kind = OPERAND_MEMORY;
        out->address = base + (u32)(i32)(i16)interp_fetch16(pc);
        return 1;
    }
    case 3: {
        u32 base = pc;
        out->kind = OPERAND_MEMORY;
        out->address = interp_index_address(base, pc);
        return 1;
    }
    case 4:
        out->kind = OPERAND_IMMEDIATE;
        out->value = interp_fetch_immediate(size, pc);
        return 1;
    default: return 0;
    }
}
// The same at interp_pc, which it advances.
i32 interp_decode_ea(i32 mode, i32 reg, i32 size, interp_operand* out);

INTERP_INLINE u32 interp_read_operand(const interp_operand& op, i32 size) {
    switch (op.kind) {
    case OPERAND_DREG: return m68k.d[op.reg] & size_masks[size];
    case OPERAND_AREG: return m68k.a[op.reg] & size_masks[size];
    case OPERAND_MEMORY:
        return size == 0 ? m68k_read8(op.address) : size == 1 ? m68k_read16(op.address) : m68k_read32(op.address);
    default: return op.value;
    }
}

INTERP_INLINE void interp_write_operand(const interp_operand& op, i32 size, u32 value) {
    switch (op.kind) {
    case OPERAND_DREG: {
        u32 mask = size_masks[size];
        m68k.d[op.reg] = (m68k.d[op.reg] & ~mask) | (value & mask);
        return;
    }
    case OPERAND_AREG: m68k.a[op.reg] = size == 1 ? (u32)(i32)(i16)value : value; return;
    case OPERAND_MEMORY:
        if (size == 0)
            m68k_write8(op.address, value);
        else if (size == 1)
            m68k_write16(op.address, value);
        else
            m68k_write32(op.address, value);
        return;
    default: return;
    }
}

// ---- flags ----
INTERP_INLINE void interp_logic_flags(u32 r, i32 size) {
    m68k.ccr_n = (r & sign_bits[size]) != 0;
    m68k.ccr_z = (r & size_masks[size]) == 0;
    m68k.ccr_v = 0;
    m68k.ccr_c = 0;
}

INTERP_INLINE u32 interp_add_flags(u32 dest, u32 src, i32 size, u32 carry_in, i32 set_x) {
    u32 m = size_masks[size], s = sign_bits[size];
    u32 d = dest & m, e = src & m;
    u32 r = (d + e + carry_in) & m;
    m68k.ccr_c = (s & (((d | e) & ~r) | (d & e))) != 0;
    m68k.ccr_v = (s & ((r ^ d) & (r ^ e))) != 0;
    if (set_x) m68k.ccr_x = m68k.ccr_c;
    m68k.ccr_n = (r & s) != 0;
    m68k.ccr_z = r == 0;
    return r;
}

INTERP_INLINE u32 interp_sub_flags(u32 dest, u32 src, i32 size, u32 borrow_in, i32 set_x) {
    u32 m = size_masks[size], s = sign_bits[size];
    u32 d = dest & m, e = src & m;
    u32 r = (d - e - borrow_in) & m;
    m68k.ccr_c = (s & (((r | e) & ~d) | (r & e))) != 0;
    m68k.ccr_v = (s & ((r ^ d) & (d ^ e))) != 0;
    if (set_x) m68k.ccr_x = m68k.ccr_c;
    m68k.ccr_n = (r & s) != 0;
    m68k.ccr_z = r == 0;
    return r;
}

// ADD and SUB without an incoming carry, and CMP (SET_X 0), at a size known
// when the handler is built: the host's carry and overflow give C and V
// (the same bits as the rules above with carry_in 0).
template <int SZ>
struct interp_size_types;
template <>
struct interp_size_types<0> {
    using u = u8;
    using s = i8;
};
template <>
struct interp_size_types<1> {
    using u = u16;
    using s = i16;
};
template <>
struct interp_size_types<2> {
    using u = u32;
    using s = i32;
};

// The one body of both: SUBTRACT picks the host's operation at compile time.
template <int SZ, bool SUBTRACT, int SET_X>
INTERP_INLINE u32 interp_add_sub(u32 dest, u32 src) {
    using U = typename interp_size_types<SZ>::u;
    using S = typename interp_size_types<SZ>::s;
    U r;
    S signed_r;
    u8 c;
    if constexpr (SUBTRACT) {
        c = __builtin_sub_overflow((U)dest, (U)src, &r);
        m68k.ccr_v = __builtin_sub_overflow((S)dest, (S)src, &signed_r);
    } else {
        c = __builtin_add_overflow((U)dest, (U)src, &r);
        m68k.ccr_v = __builtin_add_overflow((S)dest, (S)src, &signed_r);
    }
    m68k.ccr_c = c;
    if constexpr (SET_X) m68k.ccr_x = c;
    m68k.ccr_n = (S)r < 0;
    m68k.ccr_z = r == 0;
    return r;
}

template <int SZ, int SET_X = 1>
INTERP_INLINE u32 interp_add(u32 dest, u32 src) {
    return interp_add_sub<SZ, false, SET_X>(dest, src);
}

template <int SZ, int SET_X = 1>
INTERP_INLINE u32 interp_sub(u32 dest, u32 src) {
    return interp_add_sub<SZ, true, SET_X>(dest, src);
}

INTERP_INLINE i32 interp_test_condition(i32 condition) {
    const m68k_state& s = m68k;
    switch (condition) {
    case 0: return 1;
    case 1: return 0;
    case 2: return !s.ccr_c && !s.ccr_z;
    case 3: return s.ccr_c || s.ccr_z;
    case 4: return !s.ccr_c;
    case 5: return s.ccr_c;
    case 6: return !s.ccr_z;
    case 7: return s.ccr_z;
    case 8: return !s.ccr_v;
    case 9: return s.ccr_v;
    case 10: return !s.ccr_n;
    case 11: return s.ccr_n;
    case 12: return s.ccr_n == s.ccr_v;
    case 13: return s.ccr_n != s.ccr_v;
    case 14: return !s.ccr_z && s.ccr_n == s.ccr_v;
    default: return s.ccr_z || s.ccr_n != s.ccr_v;
    }
}

// ---- handlers specialised on addressing modes ----
// An addressing-mode index M covers the twelve 68000 modes: 0-6 are the
// mode field, 7-11 are mode 7 with register 0-4 (abs.W, abs.L, d16(PC),
// d8(PC,Xn), #imm).
enum : u32 {
    EA_DN = 1u << 0, EA_AN = 1u << 1, EA_IND = 1u << 2, EA_POSTINC = 1u << 3, EA_PREDEC = 1u << 4,
    EA_D16 = 1u << 5, EA_D8X = 1u << 6, EA_ABSW = 1u << 7, EA_ABSL = 1u << 8, EA_PCD16 = 1u << 9,
    EA_PCD8X = 1u << 10, EA_IMM = 1u << 11,
    EA_ALL = 0xFFF,
    EA_DATA = EA_ALL & ~EA_AN,
    EA_ALTERABLE = 0x1FF,
    EA_DATA_ALT = EA_ALTERABLE & ~EA_AN,
    EA_MEM_ALT = EA_DATA_ALT & ~EA_DN,
    EA_CONTROL = EA_IND | EA_D16 | EA_D8X | EA_ABSW | EA_ABSL | EA_PCD16 | EA_PCD8X,
    EA_CONTROL_ALT = EA_CONTROL & EA_ALTERABLE,
};
constexpr int EA_MODES = 12;

// The mode index of an opcode's mode and register fields, or -1 for mode 7
// with register 5-7.
inline int interp_ea_index(u32 mode, u32 reg) { return mode < 7 ? (int)mode : reg <= 4 ? (int)(7 + reg) : -1; }
inline bool interp_ea_allowed(int m, u32 allowed) { return m >= 0 && (allowed >> m & 1); }

template <int M>
INTERP_INLINE void interp_decode_m(u32 reg, i32 size, interp_operand* out, u32& pc) {
    interp_decode_ea(M < 7 ? M : 7, M < 7 ? (i32)reg : M - 7, size, out, pc);
}

// ---- control transfers ----
INTERP_INLINE interp_result interp_jump_to(u32 target) { return target | INTERP_JUMPED; }
INTERP_INLINE interp_result interp_branch_to(u32 target) { return target | INTERP_BRANCHED; }
// A JSR or BSR whose return address is ret: pushes it, then runs a callee
// in the translated window through call_68k (leaving when it does not come
// back to ret) and interprets any other callee in the same loop.
interp_result interp_call_translated(u32 target, u32 ret, i64 clock);
INTERP_INLINE interp_result interp_call_to(u32 target, u32 ret, i64 clock) {
    m68k.a[7] -= 4;
    m68k_write32(m68k.a[7], ret);
    if (!use_interpreter && in_translated_window(target)) return interp_call_translated(target, ret, clock);
    return interp_jump_to(target);
}
// The report of an instruction that ends the program: the clock first, so
// that the machine's state is whole.
[[noreturn]] INTERP_INLINE void interp_cpu_exception(i32 vector, u32 address, i64 clock) {
    m68k.insn_count = clock;
    report_cpu_exception(vector, address);
}

// Picks OP<A, M>::run for a variant A (an operand size, or a kind within a
// group) and a mode index M known only while the table is built.
template <template <int, int> class OP, int A, int... M>
constexpr std::array<interp_handler, sizeof...(M)> interp_pick_row(std::integer_sequence<int, M...>) {
    return {&OP<A, M>::run...};
}
template <template <int, int> class OP, int... A>
interp_handler interp_pick_ea_impl(int a, int m, std::integer_sequence<int, A...>) {
    static constexpr std::array<std::array<interp_handler, EA_MODES>, sizeof...(A)> table = {
        interp_pick_row<OP, A>(std::make_integer_sequence<int, EA_MODES>{})...};
    return table[a][m];
}
template <template <int, int> class OP, int VARIANTS = 3>
interp_handler interp_pick_ea(int a, int m) {
    return interp_pick_ea_impl<OP>(a, m, std::make_integer_sequence<int, VARIANTS>{});
}
// The same for an instruction that takes only the modes in allowed: null
// (refused) for any other mode, so that no handler meets an operand its
// instruction cannot have.
template <template <int, int> class OP, int VARIANTS = 3>
interp_handler interp_pick_allowed(int a, int m, u32 allowed) {
    return interp_ea_allowed(m, allowed) ? interp_pick_ea<OP, VARIANTS>(a, m) : nullptr;
}

// Picks OP<N>::run for N in 0..COUNT-1 (condition codes, shift kinds).
template <template <int> class OP, int... N>
interp_handler interp_pick_n_impl(int n, std::integer_sequence<int, N...>) {
    static constexpr interp_handler table[] = {&OP<N>::run...};
    return table[n];
}
template <template <int> class OP, int COUNT>
interp_handler interp_pick_n(int n) {
    return interp_pick_n_impl<OP>(n, std::make_integer_sequence<int, COUNT>{});
}

// Decoders of the opcode lines; each returns the handler of an opcode, or
// null when the interpreter refuses it.
interp_handler interp_decode_line0(u32 op);
interp_handler interp_decode_move(u32 op);  // lines 1-3 and 7
interp_handler interp_decode_line4(u32 op);
interp_handler interp_decode_line5_6(u32 op);
interp_handler interp_decode_arith(u32 op);  // lines 8, 9, B, C, D
interp_handler interp_decode_line_e(u32 op);
// The handler of any opcode word, or null when the interpreter refuses it.
interp_handler interp_decode(u32 op);

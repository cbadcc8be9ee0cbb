// Flag-exact routines: shifts and rotates at every count, the rotates
// through X, the decimal add and subtract, and the 16-bit divisions.
#include "core/core.h"

namespace {

// Width 32 is taken apart because 1u << 32 is undefined.
inline u32 width_mask(u32 s) { return s == 32 ? 0xFFFFFFFFu : (1u << s) - 1; }
inline u32 msb_of(u32 v, u32 s) { return (v >> (s - 1)) & 1; }

inline void set_nz(u32 r, u32 s) {
    m68k.ccr_n = (u8)msb_of(r, s);
    m68k.ccr_z = r == 0;
}

// The flags of a shift that moved bits out: C and X from the last bit out.
inline u32 shifted(u32 r, u32 c, u32 v_flag, u32 s) {
    m68k.ccr_c = m68k.ccr_x = (u8)c;
    m68k.ccr_v = (u8)v_flag;
    set_nz(r, s);
    return r;
}

// Count 0 of the AS, LS and RO shifts: the operand unchanged, C = V = 0.
inline u32 count_zero(u32 v, u32 s) {
    m68k.ccr_c = 0;
    m68k.ccr_v = 0;
    set_nz(v, s);
    return v;
}

template <u32 S>
u32 asr(u32 value, u32 count) {
    u32 v = value & width_mask(S);
    // Count 0 leaves X as it was, and clears C and V.
    if (count == 0) return count_zero(v, S);
    u32 sign = msb_of(v, S);
    u32 r, c;
    if (count < S) {
        r = v >> count;
        // The vacated top bits are filled with the sign. For asr<8>(0x80, 3): 0x10 | 0xE0 = 0xF0,
        // and C = bit 2 = 0.
        if (sign) r |= width_mask(S) & ~(width_mask(S) >> count);
        c = (v >> (count - 1)) & 1;
    } else {
        // At a count of S or more, the result is all sign bits and C is the sign.
        r = sign ? width_mask(S) : 0;
        c = sign;
    }
    return shifted(r, c, 0, S);
}

template <u32 S>
u32 lsl(u32 value, u32 count) {
    u32 v = value & width_mask(S);
    if (count == 0) return count_zero(v, S);
    u32 r, c;
    if (count < S) {
        r = (v << count) & width_mask(S);
        c = (v >> (S - count)) & 1;
    } else {
        r = 0;
        // At count == S the last bit out is bit 0. Beyond that, only zeros leave, so C = 0.
        c = count == S ? (v & 1) : 0;
    }
    return shifted(r, c, 0, S);
}

template <u32 S>
u32 lsr(u32 value, u32 count) {
    u32 v = value & width_mask(S);
    if (count == 0) return count_zero(v, S);
    u32 r, c;
    if (count < S) {
        r = v >> count;
        c = (v >> (count - 1)) & 1;
    } else {
        r = 0;
        // At count == S the last bit out is the top bit.
        c = count == S ? msb_of(v, S) : 0;
    }
    return shifted(r, c, 0, S);
}

template <u32 S>
u32 rol(u32 value, u32 count) {
    u32 v = value & width_mask(S);
    if (count == 0) return count_zero(v, S);
    // A count that is a multiple of S leaves the value as it was, and k = 0 avoids a shift by S. C
    // is then the result's low bit, for example rol<8>(0x81, 8) = 0x81 with C = 1.
    u32 k = count % S;
    u32 r = k ? ((v << k) | (v >> (S - k))) & width_mask(S) : v;
    m68k.ccr_c = (u8)(r & 1);
    m68k.ccr_v = 0;
    set_nz(r, S);
    return r;
}

template <u32 S>
u32 ror(u32 value, u32 count) {
    u32 v = value & width_mask(S);
    if (count == 0) return count_zero(v, S);
    u32 k = count % S;
    u32 r = k ? ((v >> k) | (v << (S - k))) & width_mask(S) : v;
    m68k.ccr_c = (u8)msb_of(r, S);
    m68k.ccr_v = 0;
    set_nz(r, S);
    return r;
}

template <u32 S>
u32 roxl(u32 value, u32 count) {
    u32 v = value & width_mask(S);
    u32 x = m68k.ccr_x;
    // X is part of the ring, so S + 1 steps return to the start. At count 0 the loop is skipped
    // and C takes the value of X.
    for (u32 k = count % (S + 1); k; k--) {
        u32 out = msb_of(v, S);
        v = ((v << 1) | x) & width_mask(S);
        x = out;
    }
    return shifted(v, x, 0, S);
}

template <u32 S>
u32 roxr(u32 value, u32 count) {
    u32 v = value & width_mask(S);
    u32 x = m68k.ccr_x;
    for (u32 k = count % (S + 1); k; k--) {
        u32 out = v & 1;
        // X enters at the top, and the bit shifted out of bit 0 becomes the next X.
        v = (x << (S - 1)) | (v >> 1);
        x = out;
    }
    return shifted(v, x, 0, S);
}

}  // namespace

u32 m68k_asl(u32 value, u32 count, u32 width) {
    u32 mask = width_mask(width);
    u32 v = value & mask;
    if (count == 0) return count_zero(v, width);
    u32 r, c, overflow;
    if (count < width) {
        r = (v << count) & mask;
        c = (v >> (width - count)) & 1;
        // The top count+1 bits must be all equal for the sign to survive.
        u32 top = v >> (width - 1 - count);
        // At count 31, for width 32, count + 1 would be a shift by 32.
        u32 ones = (count + 1 == 32) ? 0xFFFFFFFFu : (1u << (count + 1)) - 1;
        // V is set if the sign bit changed at any step, that is, if the top count+1 bits were
        // mixed. For 8-bit 0x40 << 1: top = 1, ones = 3, so V = 1.
        overflow = top != 0 && top != ones;
    } else {
        r = 0;
        c = count == width ? (v & 1) : 0;
        // At a count of width or more, every bit leaves, so any nonzero operand overflows.
        overflow = v != 0;
    }
    return shifted(r, c, overflow, width);
}

u32 m68k_asr_b(u32 v, u32 c) { return asr<8>(v, c); }
u32 m68k_asr_w(u32 v, u32 c) { return asr<16>(v, c); }
u32 m68k_asr_l(u32 v, u32 c) { return asr<32>(v, c); }
u32 m68k_asl_b(u32 v, u32 c) { return m68k_asl(v, c, 8); }
u32 m68k_asl_w(u32 v, u32 c) { return m68k_asl(v, c, 16); }
u32 m68k_asl_l(u32 v, u32 c) { return m68k_asl(v, c, 32); }
u32 m68k_lsr_b(u32 v, u32 c) { return lsr<8>(v, c); }
u32 m68k_lsr_w(u32 v, u32 c) { return lsr<16>(v, c); }
u32 m68k_lsr_l(u32 v, u32 c) { return lsr<32>(v, c); }
u32 m68k_lsl_b(u32 v, u32 c) { return lsl<8>(v, c); }
u32 m68k_lsl_w(u32 v, u32 c) { return lsl<16>(v, c); }
u32 m68k_lsl_l(u32 v, u32 c) { return lsl<32>(v, c); }
u32 m68k_roxr_b(u32 v, u32 c) { return roxr<8>(v, c); }
u32 m68k_roxr_w(u32 v, u32 c) { return roxr<16>(v, c); }
u32 m68k_roxr_l(u32 v, u32 c) { return roxr<32>(v, c); }
u32 m68k_roxl_b(u32 v, u32 c) { return roxl<8>(v, c); }
u32 m68k_roxl_w(u32 v, u32 c) { return roxl<16>(v, c); }
u32 m68k_roxl_l(u32 v, u32 c) { return roxl<32>(v, c); }
u32 m68k_ror_b(u32 v, u32 c) { return ror<8>(v, c); }
u32 m68k_ror_w(u32 v, u32 c) { return ror<16>(v, c); }
u32 m68k_ror_l(u32 v, u32 c) { return ror<32>(v, c); }
u32 m68k_rol_b(u32 v, u32 c) { return rol<8>(v, c); }
u32 m68k_rol_w(u32 v, u32 c) { return rol<16>(v, c); }
u32 m68k_rol_l(u32 v, u32 c) { return rol<32>(v, c); }

// Indexed by 3 x (2 x type + direction) + size; type 0 AS, 1 LS, 2 ROX,
// 3 RO; direction 0 right, 1 left; size 0 byte, 1 word, 2 long.
const m68k_shift_fn m68k_shift_ops[24] = {
    m68k_asr_b,  m68k_asr_w,  m68k_asr_l,  m68k_asl_b,  m68k_asl_w,  m68k_asl_l,
    m68k_lsr_b,  m68k_lsr_w,  m68k_lsr_l,  m68k_lsl_b,  m68k_lsl_w,  m68k_lsl_l,
    m68k_roxr_b, m68k_roxr_w, m68k_roxr_l, m68k_roxl_b, m68k_roxl_w, m68k_roxl_l,
    m68k_ror_b,  m68k_ror_w,  m68k_ror_l,  m68k_rol_b,  m68k_rol_w,  m68k_rol_l,
};

u32 m68k_abcd(u32 dest, u32 src) {
    u32 low = (dest & 0x0F) + (src & 0x0F) + m68k.ccr_x;
    u32 sum = (dest & 0xF0) + (src & 0xF0) + low;
    // A low digit above 9 is adjusted by 6. For 0x19 + 0x28: low = 17, sum = 0x41 + 6 = 0x47.
    if (low > 9) sum += 6;
    u32 carry = sum > 0x99;
    m68k.ccr_c = m68k.ccr_x = (u8)carry;
    // A carry adjusts the high digit. For 0x99 + 0x01: sum = 0xA0, carry, and (0xA0 + 0x60) & 0xFF
    // = 0x00.
    u32 r = (carry ? sum + 0x60 : sum) & 0xFF;
    // Z is only ever cleared, never set. Over a chain of bytes, Z stays set only if every result
    // was zero.
    if (r) m68k.ccr_z = 0;
    m68k.ccr_v = 0;
    m68k.ccr_n = (u8)(r >> 7);
    return r;
}

u32 m68k_sbcd(u32 dest, u32 src) {
    i32 low = (i32)(dest & 0x0F) - (i32)(src & 0x0F) - m68k.ccr_x;
    i32 diff = (i32)(dest & 0xF0) - (i32)(src & 0xF0) + low;
    // For 0x42 - 0x17: low = -5, diff = 0x2B - 6 = 0x25.
    if (low < 0) diff -= 6;
    u32 borrow = diff < 0;
    m68k.ccr_c = m68k.ccr_x = (u8)borrow;
    // A borrow adjusts the high digit. For 0x00 - 0x01: diff = -7, and (-7 - 0x60) & 0xFF = 0x99
    // with C = 1.
    u32 r = (u32)(borrow ? diff - 0x60 : diff) & 0xFF;
    if (r) m68k.ccr_z = 0;
    m68k.ccr_v = 0;
    m68k.ccr_n = (u8)(r >> 7);
    return r;
}

// Both callers return right after this, so the register is left unchanged on overflow.
static void division_overflow() {
    m68k.ccr_n = 1;
    m68k.ccr_z = 0;
    m68k.ccr_v = 1;
}

void m68k_divs_w(i32 reg, u32 divisor, u32 address) {
    i32 d = (i16)(divisor & 0xFFFF);
    // A zero divisor is reported as exception 5, the 68000's divide-by-zero vector.
    if (d == 0) report_cpu_exception(5, address);
    // C is cleared in every case, including overflow.
    m68k.ccr_c = 0;
    i32 dividend = (i32)m68k.d[reg & 7];
    // INT32_MIN / -1 overflows in C++ as well, so it is caught before the division.
    if (dividend == INT32_MIN && d == -1) return division_overflow();
    i32 q = dividend / d;
    // The quotient must fit in 16 signed bits. For example, 100,000 / 2 = 50,000 overflows.
    if (q < -32768 || q > 32767) return division_overflow();
    i32 rem = dividend % d;
    // The remainder goes in the high word, with the dividend's sign because C++ truncates toward
    // zero. For -7 / 2: q = -3, rem = -1, giving 0xFFFFFFFD.
    m68k.d[reg & 7] = ((u32)rem & 0xFFFF) << 16 | ((u32)q & 0xFFFF);
    m68k.ccr_n = (u8)(((u32)q >> 15) & 1);
    m68k.ccr_z = ((u32)q & 0xFFFF) == 0;
    m68k.ccr_v = 0;
}

void m68k_divu_w(i32 reg, u32 divisor, u32 address) {
    u32 d = divisor & 0xFFFF;
    if (d == 0) report_cpu_exception(5, address);
    m68k.ccr_c = 0;
    u32 dividend = m68k.d[reg & 7];
    u32 q = dividend / d;
    // For example, 0x20000 / 1 overflows the 16-bit quotient.
    if (q > 0xFFFF) return division_overflow();
    u32 rem = dividend % d;
    m68k.d[reg & 7] = rem << 16 | q;
    m68k.ccr_n = (u8)((q >> 15) & 1);
    m68k.ccr_z = q == 0;
    m68k.ccr_v = 0;
}

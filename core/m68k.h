// The 68000 machine as translated code sees it: the register block, the
// memory and its access rule, the runtime calls translated code makes, and
// the flag-exact routines. Translated code includes this header and nothing
// else of the runtime.
#pragma once

#include <cstddef>

#include "base/types.h"
#include "core/calls_out.h"

// The complete 68000 register block. Its byte layout is binding: the save
// state stores it raw, and translated code writes the flag bytes in groups
// (a 16-bit store at ccr_z sets Z and V, a 32-bit store at ccr_n sets N, Z,
// V and C).
struct m68k_state {
    u32 d[8];
    u32 a[8];  // a[7] is the only stack pointer
    u32 pc;    // where the run loop goes on; PC_SLEEPING / PC_CHILD_EXITED
    u8 ccr_x, ccr_n, ccr_z, ccr_v, ccr_c;  // each exactly 0 or 1
    u8 sr_system;                          // SR bits 15-8, mask 0xA7
    u8 pad0[6];                            // always zero
    i64 insn_count;     // the emulated clock: 68000 instructions executed
    i64 insn_deadline;  // clock value at which the next timed event is due
    i32 event_pending;  // 1 after a deadline exit until the run loop handles it
    i32 pad1;           // always zero
};
static_assert(sizeof(m68k_state) == 104, "register block is 104 bytes");
static_assert(offsetof(m68k_state, pc) == 64);
static_assert(offsetof(m68k_state, ccr_x) == 68);
static_assert(offsetof(m68k_state, ccr_c) == 72);
static_assert(offsetof(m68k_state, sr_system) == 73);
static_assert(offsetof(m68k_state, insn_count) == 80);
static_assert(offsetof(m68k_state, insn_deadline) == 88);
static_assert(offsetof(m68k_state, event_pending) == 96);

extern m68k_state m68k;

// 16 MiB of 68000 memory plus 16 spare bytes, so that an access starting in
// the last three bytes runs into the spare bytes instead of wrapping.
constexpr u32 M68K_ADDRESS_MASK = 0xFFFFFF;
constexpr size_t M68K_MEMORY_SIZE = 0x1000000;
constexpr size_t M68K_MEMORY_ALLOC = M68K_MEMORY_SIZE + 16;
extern u8* m68k_memory;

// Written-block marks: every write into 68000 memory sets the mark of each
// 4 KiB block it touches, so that the run-ahead snapshot copies only the
// blocks written since it was taken instead of comparing the whole image.
// The last entry stands for the spare bytes. Bulk copies into memory by the
// kernel and the drivers mark their range with m68k_mark_written; whoever
// writes m68k_memory through a pointer must do the same.
constexpr u32 M68K_BLOCK_SHIFT = 12;
constexpr size_t M68K_BLOCK_SIZE = size_t{1} << M68K_BLOCK_SHIFT;
constexpr size_t M68K_BLOCK_COUNT = M68K_MEMORY_SIZE / M68K_BLOCK_SIZE + 1;
extern u8 m68k_written_blocks[M68K_BLOCK_COUNT];

// Marks the blocks of count bytes from offset (already reduced to 24 bits);
// nothing for 0 bytes. A range past the memory's end marks up to the spare
// bytes' entry.
inline void m68k_mark_written(u32 offset, size_t count) {
    if (count == 0) return;
    size_t first = offset >> M68K_BLOCK_SHIFT;
    size_t last = ((size_t)offset + count - 1) >> M68K_BLOCK_SHIFT;
    if (last >= M68K_BLOCK_COUNT) last = M68K_BLOCK_COUNT - 1;
    for (size_t b = first; b <= last; b++) m68k_written_blocks[b] = 1;
}

// Every access masks only the first byte's address and moves the bytes most
// significant first; there is no alignment check. Writes mark their blocks.
inline u8 m68k_read8(u32 address) { return m68k_memory[address & M68K_ADDRESS_MASK]; }
inline u16 m68k_read16(u32 address) {
    const u8* p = m68k_memory + (address & M68K_ADDRESS_MASK);
    return (u16)((p[0] << 8) | p[1]);
}
inline u32 m68k_read32(u32 address) {
    const u8* p = m68k_memory + (address & M68K_ADDRESS_MASK);
    return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
}
inline void m68k_write8(u32 address, u32 value) {
    const u32 at = address & M68K_ADDRESS_MASK;
    m68k_written_blocks[at >> M68K_BLOCK_SHIFT] = 1;
    m68k_memory[at] = (u8)value;
}
inline void m68k_write16(u32 address, u32 value) {
    const u32 at = address & M68K_ADDRESS_MASK;
    m68k_written_blocks[at >> M68K_BLOCK_SHIFT] = 1;
    m68k_written_blocks[(at + 1) >> M68K_BLOCK_SHIFT] = 1;
    u8* p = m68k_memory + at;
    p[0] = (u8)(value >> 8);
    p[1] = (u8)value;
}
inline void m68k_write32(u32 address, u32 value) {
    const u32 at = address & M68K_ADDRESS_MASK;
    m68k_written_blocks[at >> M68K_BLOCK_SHIFT] = 1;
    m68k_written_blocks[(at + 3) >> M68K_BLOCK_SHIFT] = 1;
    u8* p = m68k_memory + at;
    p[0] = (u8)(value >> 24);
    p[1] = (u8)(value >> 16);
    p[2] = (u8)(value >> 8);
    p[3] = (u8)value;
}

// The bits of the system byte that the status register keeps: trace,
// supervisor and the interrupt mask.
constexpr u8 M68K_SR_SYSTEM_MASK = 0xA7;

// Whether a register block's flags and system byte hold only what the
// machine writes there: each flag 0 or 1, the system byte within its mask.
// A flag of 2 would spill into the next bit of the CCR value and feed ADDX
// a carry of 2, so a loaded state must pass.
inline bool m68k_status_sound(const m68k_state& r) {
    return (r.ccr_x | r.ccr_n | r.ccr_z | r.ccr_v | r.ccr_c) <= 1 && !(r.sr_system & ~M68K_SR_SYSTEM_MASK);
}

// Condition codes and status register as values.
inline u32 m68k_get_ccr() {
    return (u32)(m68k.ccr_x << 4 | m68k.ccr_n << 3 | m68k.ccr_z << 2 | m68k.ccr_v << 1 | m68k.ccr_c);
}
inline void m68k_set_ccr(u32 value) {
    m68k.ccr_x = (value >> 4) & 1;
    m68k.ccr_n = (value >> 3) & 1;
    m68k.ccr_z = (value >> 2) & 1;
    m68k.ccr_v = (value >> 1) & 1;
    m68k.ccr_c = value & 1;
}
inline u32 m68k_get_sr() { return (u32)m68k.sr_system << 8 | m68k_get_ccr(); }
inline void m68k_set_sr(u32 value) {
    m68k_set_ccr(value);
    m68k.sr_system = (u8)((value >> 8) & M68K_SR_SYSTEM_MASK);
}

// Program-counter values that are never code addresses.
constexpr u32 PC_SLEEPING = 0xFFFFFFFC;      // the current process sleeps or waits
constexpr u32 PC_CHILD_EXITED = 0xFFFFFFFE;  // the forked child called F$Exit

// A5 that far calls through the A5-relative jump table rely on.
extern u32 expected_a5;
// Translated code calls the title hook only while this is non-zero.
extern i32 hooks_enabled;

// A translated function: entered at a 68000 address, returns the 68000
// address at which execution goes on.
using translated_fn = u32 (*)(u32 entry);

// The data the translation delivers with its functions.
struct dispatch_pair {
    u32 address;
    translated_fn function;
};
struct routine_name {
    u32 address;
    const char* name;
};
extern const dispatch_pair dispatch_pairs[];
extern const u32 dispatch_pair_count;
extern const routine_name routine_names[];
extern const u32 routine_name_count;
extern const u32 translated_start;  // the translated window is
extern const u32 translated_end;    // [translated_start, translated_end)

// Reports that end the program.
[[noreturn]] u32 report_bad_entry(u32 entry, u32 home);
[[noreturn]] void report_a5_changed(u32 address);
[[noreturn]] void report_cpu_exception(i32 vector, u32 address);

// Runtime calls.
u32 call_68k(u32 target);
// os9_syscall and title_hook: core/calls_out.h.

// Flag-exact routines. Shifts and rotates take (value, count) and return the
// result; only the low bits of the operand size count.
using m68k_shift_fn = u32 (*)(u32 value, u32 count);
extern const m68k_shift_fn m68k_shift_ops[24];
u32 m68k_asl(u32 value, u32 count, u32 width);
u32 m68k_asr_b(u32 value, u32 count);
u32 m68k_asr_w(u32 value, u32 count);
u32 m68k_asr_l(u32 value, u32 count);
u32 m68k_asl_b(u32 value, u32 count);
u32 m68k_asl_w(u32 value, u32 count);
u32 m68k_asl_l(u32 value, u32 count);
u32 m68k_lsr_b(u32 value, u32 count);
u32 m68k_lsr_w(u32 value, u32 count);
u32 m68k_lsr_l(u32 value, u32 count);
u32 m68k_lsl_b(u32 value, u32 count);
u32 m68k_lsl_w(u32 value, u32 count);
u32 m68k_lsl_l(u32 value, u32 count);
u32 m68k_roxr_b(u32 value, u32 count);
u32 m68k_roxr_w(u32 value, u32 count);
u32 m68k_roxr_l(u32 value, u32 count);
u32 m68k_roxl_b(u32 value, u32 count);
u32 m68k_roxl_w(u32 value, u32 count);
u32 m68k_roxl_l(u32 value, u32 count);
u32 m68k_ror_b(u32 value, u32 count);
u32 m68k_ror_w(u32 value, u32 count);
u32 m68k_ror_l(u32 value, u32 count);
u32 m68k_rol_b(u32 value, u32 count);
u32 m68k_rol_w(u32 value, u32 count);
u32 m68k_rol_l(u32 value, u32 count);
u32 m68k_abcd(u32 dest, u32 src);
u32 m68k_sbcd(u32 dest, u32 src);
void m68k_divs_w(i32 reg, u32 divisor, u32 address);
void m68k_divu_w(i32 reg, u32 divisor, u32 address);

// The interpreter's run loop, calls and jumps, and the opcode table.
//
// The run loop keeps the program counter, the clock, the deadline and the
// memory pointer in locals. A handler answers the address of the next
// instruction, with bits above it for anything out of the ordinary (a jump,
// a taken branch, a call out of the interpreter, leaving), and the loop
// compares the whole answer with one limit: the end of memory, or the start
// of the translated window while the code runs below it. Only a larger
// answer takes the slow path, which applies the run rules: the deadline at a
// taken backward branch and at the wrap past the end of memory, the window,
// leaving. The clock is written back where the rest of the system can see
// it: by a handler before it calls out or ends the program, and by the loop
// when the run ends.
//
// A loop that no backward branch closes (JMP (An), JMP to an absolute
// address, JSR and RTS) would never reach a deadline exit, and with no timed
// event the fields, the input and the signals would stop. Once the clock has
// passed the deadline by a whole field's length with no deadline exit, every
// jump, call and return that is no branch (JMP but the PC-relative ones,
// JSR, BSR, RTS, RTR) leaves as a backward branch at the deadline does. Any
// stretch of more than that length without a taken backward branch meets
// the rule, not only such loops: a deep recursion of calls and returns, or
// a long run of straight-line code and calls, then leaves at its next jump,
// call or return, and the timed events run there, inside it. Code whose
// loops branch back within a field's length leaves before and never meets
// the rule.
#include "core/interp.h"

u32 interp_pc = 0;
i32 interp_leave = 0;
i32 interp_branch_taken = 0;
i32 interp_note_logged = 0;

namespace {

interp_handler opcode_table[0x10000];
bool opcode_table_built = false;

// How far past the deadline the clock runs before a jump, call or return
// leaves: one field's length.
constexpr i64 RUNAWAY_LATENESS = 66666;

// The clock from which a jump, call or return leaves: a field's length past
// the deadline, or the clock's last value when that lies beyond its range.
INTERP_INLINE i64 runaway_clock(i64 deadline) {
    return deadline > INT64_MAX - RUNAWAY_LATENESS ? INT64_MAX : deadline + RUNAWAY_LATENESS;
}

interp_result op_refused(u32 op, u32 pc, i64 clock) {
    m68k.insn_count = clock;
    fatal_error("interpreter: unsupported opcode %04x at %06x", op, (pc - 2) & M68K_ADDRESS_MASK);
}

void build_opcode_table() {
    for (u32 op = 0; op < 0x10000; op++) {
        interp_handler h = interp_decode(op);
        opcode_table[op] = h ? h : op_refused;
    }
    opcode_table_built = true;
}

// Where straight-line code from p must stop for a look at the window: the
// window's start below it, else the end of memory.
template <bool WATCH_WINDOW>
INTERP_INLINE interp_result straight_line_limit(u32 p) {
    return WATCH_WINDOW && p < translated_start ? translated_start : M68K_MEMORY_SIZE;
}

// Interprets from p; WATCH_WINDOW is set when code in the translated window
// must be left to the translation.
template <bool WATCH_WINDOW>
u32 run_from(u32 p) {
    if (WATCH_WINDOW && in_translated_window(p)) return p;
    i64 clock = m68k.insn_count;
    i64 deadline = m68k.insn_deadline;
    i64 runaway = runaway_clock(deadline);
    const u8* memory = m68k_memory;
    interp_result limit = straight_line_limit<WATCH_WINDOW>(p);
    u32 result;
    for (;;) {
        clock++;
        const u8* at = memory + (p & M68K_ADDRESS_MASK);
        u32 op = (u32)at[0] << 8 | at[1];
        interp_result r = opcode_table[op](op, p + 2, clock);
        if (r < limit) [[likely]] {
            p = (u32)r;
            continue;
        }

        // p is the instruction that answered r.
        u32 q = (u32)r;
        const u64 kind = r >> 32;
        if (kind == INTERP_BRANCHED >> 32) {
            // A taken branch, the most frequent way here.
            if (q <= p && clock >= deadline) {
                m68k.event_pending = 1;
                result = q;
                break;
            }
        } else if (kind == INTERP_JUMPED >> 32) {
            // A jump, call or return inside the interpreter, the next most
            // frequent; no other bit comes with it. Past the end of memory
            // it wraps and counts as a jump back, as in the general case
            // below, and so does any jump once the clock is a field past
            // the deadline.
            if (q > M68K_ADDRESS_MASK || clock >= runaway) [[unlikely]] {
                q &= M68K_ADDRESS_MASK;
                if (clock >= deadline) {
                    m68k.event_pending = 1;
                    result = q;
                    break;
                }
            }
        } else {
            if (r & INTERP_CALLED_OUT) {
                clock = m68k.insn_count;
                deadline = m68k.insn_deadline;
                runaway = runaway_clock(deadline);
                memory = m68k_memory;
            }
            if (r & INTERP_BRANCHED) {
                if (q <= p && clock >= deadline) {
                    m68k.event_pending = 1;
                    result = q;
                    break;
                }
            } else if (q > M68K_ADDRESS_MASK && !(r & INTERP_LEAVE)) {
                // Code ran past the end of memory: it goes on at the start,
                // and the step counts as a jump back, so that the deadline
                // still ends the run (zeroed memory decodes as ORI and would
                // otherwise run round for ever, no field ending).
                q &= M68K_ADDRESS_MASK;
                if (clock >= deadline) {
                    m68k.event_pending = 1;
                    result = q;
                    break;
                }
            }
            if (r & INTERP_LEAVE) {
                result = q;
                break;
            }
        }
        p = q;
        if (WATCH_WINDOW) {
            if (in_translated_window(p)) {
                result = p;
                break;
            }
            limit = straight_line_limit<WATCH_WINDOW>(p);
        }
    }
    m68k.insn_count = clock;
    return result;
}

}  // namespace

interp_handler interp_decode(u32 op) {
    switch (op >> 12) {
    case 0x0: return interp_decode_line0(op);
    case 0x1: case 0x2: case 0x3: case 0x7: return interp_decode_move(op);
    case 0x4: return interp_decode_line4(op);
    case 0x5: case 0x6: return interp_decode_line5_6(op);
    case 0x8: case 0x9: case 0xB: case 0xC: case 0xD: return interp_decode_arith(op);
    case 0xE: return interp_decode_line_e(op);
    default: return nullptr;  // line A and line F
    }
}

i32 interp_decode_ea(i32 mode, i32 reg, i32 size, interp_operand* out) {
    return interp_decode_ea(mode, reg, size, out, interp_pc);
}

void interp_step() {
    if (!opcode_table_built) build_opcode_table();
    u32 op = m68k_read16(interp_pc);
    interp_result r = opcode_table[op](op, interp_pc + 2, m68k.insn_count);
    interp_pc = (u32)r;
    if (r & INTERP_BRANCHED) interp_branch_taken = 1;
    if (r & INTERP_LEAVE) {
        interp_leave = 1;
    } else if ((r & (INTERP_JUMPED | INTERP_BRANCHED)) && !use_interpreter && in_translated_window(interp_pc)) {
        interp_leave = 1;  // a jump into the window, as interp_jump answers it
    }
}

u32 interp_run(u32 address) {
    if (!opcode_table_built) build_opcode_table();
    if (!use_interpreter && !interp_note_logged) {
        interp_note_logged = 1;
        // The name is looked up for the same 24-bit return address that is printed.
        u32 ret = m68k_read32(m68k.a[7]) & M68K_ADDRESS_MASK;
        log_msg(1, "note: code at %06x runs in the interpreter (return address %06x, %s)",
                address & M68K_ADDRESS_MASK, ret, routine_name_for_address(ret));
    }
    if (!use_interpreter && translated_start < translated_end) return run_from<true>(address);
    return run_from<false>(address);
}

interp_result interp_call_translated(u32 target, u32 ret, i64 clock) {
    m68k.insn_count = clock;
    u32 r = call_68k(target);
    // Anything but a return to ret (a sleeping process, an exited child, a
    // signal handler's entry, a jump elsewhere) leaves the interpreter.
    if (r != ret) return r | INTERP_CALLED_OUT | INTERP_LEAVE;
    return ret | INTERP_CALLED_OUT;
}

void interp_call(u32 target) {
    interp_result r = interp_call_to(target, interp_pc, m68k.insn_count);
    interp_pc = (u32)r;
    if (r & INTERP_LEAVE) interp_leave = 1;
}

void interp_jump(u32 target) {
    interp_pc = target;
    if (!use_interpreter && in_translated_window(target)) interp_leave = 1;
}

// The interpreter's run loop, calls and jumps, and the opcode table.
#include "core/interp.h"

u32 interp_pc = 0;
i32 interp_leave = 0;
i32 interp_branch_taken = 0;
i32 interp_note_logged = 0;

namespace {

interp_handler opcode_table[0x10000];
bool opcode_table_built = false;

void op_refused(u32 op) {
    fatal_error("interpreter: unsupported opcode %04x at %06x", op, (interp_pc - 2) & M68K_ADDRESS_MASK);
}

void build_opcode_table() {
    for (u32 op = 0; op < 0x10000; op++) {
        interp_handler h = interp_decode(op);
        opcode_table[op] = h ? h : op_refused;
    }
    opcode_table_built = true;
}

INTERP_INLINE void execute_one() {
    u32 op = interp_fetch16();
    opcode_table[op](op);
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

void interp_step() {
    if (!opcode_table_built) build_opcode_table();
    execute_one();
}

u32 interp_run(u32 address) {
    if (!opcode_table_built) build_opcode_table();
    const u32 saved_pc = interp_pc;
    const i32 saved_leave = interp_leave;
    const i32 saved_branch = interp_branch_taken;

    if (!use_interpreter && !interp_note_logged) {
        interp_note_logged = 1;
        // The name is looked up for the same 24-bit return address that is printed.
        u32 ret = m68k_read32(m68k.a[7]) & M68K_ADDRESS_MASK;
        log_msg(1, "note: code at %06x runs in the interpreter (return address %06x, %s)",
                address & M68K_ADDRESS_MASK, ret, routine_name_for_address(ret));
    }

    interp_leave = 0;
    interp_pc = address;
    u32 p = address;
    const bool watch_window = !use_interpreter && translated_start < translated_end;
    u32 result;
    for (;;) {
        if (watch_window && in_translated_window(p)) {
            result = p;
            break;
        }
        m68k.insn_count++;
        interp_branch_taken = 0;
        execute_one();
        u32 q = interp_pc;
        if (interp_branch_taken) {
            if (q <= p && m68k.insn_count >= m68k.insn_deadline) {
                m68k.event_pending = 1;
                result = q;
                break;
            }
        } else if (q > M68K_ADDRESS_MASK && !interp_leave) [[unlikely]] {
            // Straight-line code ran past the end of memory: it goes on at
            // the start, and the step counts as a jump back, so that the
            // deadline still ends the run (zeroed memory decodes as ORI and
            // would otherwise run round for ever, no field ending).
            q &= M68K_ADDRESS_MASK;
            interp_pc = q;
            if (m68k.insn_count >= m68k.insn_deadline) {
                m68k.event_pending = 1;
                result = q;
                break;
            }
        }
        if (interp_leave) {
            result = q;
            break;
        }
        p = q;
    }

    interp_pc = saved_pc;
    interp_leave = saved_leave;
    interp_branch_taken = saved_branch;
    return result;
}

void interp_call(u32 target) {
    u32 ret = interp_pc;
    m68k.a[7] -= 4;
    m68k_write32(m68k.a[7], ret);
    if (!use_interpreter && in_translated_window(target)) {
        u32 r = call_68k(target);
        interp_pc = ret;
        if (r != ret) {
            interp_pc = r;
            interp_leave = 1;
        }
        return;
    }
    interp_pc = target;
}

void interp_jump(u32 target) {
    interp_pc = target;
    if (!use_interpreter && in_translated_window(target)) interp_leave = 1;
}

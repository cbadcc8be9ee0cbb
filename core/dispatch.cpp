// The dispatch table of translated functions, address resolution through
// jump stubs, the dispatch step and the run loops built from it.
#include <cstdlib>

#include "core/core.h"
#include "state/state.h"

translated_fn* dispatch_slots = nullptr;
i32 run_depth = 0;
i32 call_68k_depth = 0;

namespace {

constexpr u16 OPCODE_JMP_ABS_L = 0x4EF9;
constexpr int MAX_STUB_HOPS = 4;

// There is one slot per even address from translated_start through translated_end. For example, a
// 0x1000-byte window gives 0x801 slots.
u32 slot_count() { return ((translated_end - translated_start) >> 1) + 1; }

// Runs the 68000 code at an address, translated or interpreted, and returns
// where execution goes on. kind ("jump" or "call") names the way in for the
// report on untranslated window code.
inline u32 run_68k_at(u32 address, const char* kind) {
    // With --interp, every address runs in the interpreter, and the table is not consulted.
    if (use_interpreter) return interp_run(address);
    u32 a = address;
    translated_fn fn = resolve_native_entry(&a);
    if (fn) return fn(a);
    // Window code that has no translated function is fatal. Code outside the window falls back to
    // the interpreter.
    if (in_translated_window(a)) fatal_error("%s to unrecompiled code address %06x", kind, a);
    return interp_run(a);
}

}  // namespace

void build_dispatch_table() {
    // calloc leaves every slot without a pair null, which means not translated.
    dispatch_slots = static_cast<translated_fn*>(calloc(slot_count(), sizeof(translated_fn)));
    if (!dispatch_slots) fatal_error("out of memory for the dispatch table");
    for (u32 i = 0; i < dispatch_pair_count; i++) {
        const dispatch_pair& pair = dispatch_pairs[i];
        // Odd or out-of-window pairs are skipped with a level-1 line. For a duplicate address, the
        // later pair overwrites the earlier one.
        if (!in_translated_window(pair.address) || (pair.address & 1)) {
            log_msg(1, "dispatch pair %06x is no even address of the translated window; ignored", pair.address);
            continue;
        }
        dispatch_slots[(pair.address - translated_start) >> 1] = pair.function;
    }
}

translated_fn resolve_native_entry(u32* address) {
    u32 a = *address;
    for (int hops = 0;;) {
        if (in_translated_window(a) && !(a & 1)) {
            translated_fn fn = dispatch_slots[(a - translated_start) >> 1];
            if (fn) *address = a;
            return fn;
        }
        // *address is left where resolution stopped, so the caller reports or interprets that
        // address.
        if (m68k_read16(a) != OPCODE_JMP_ABS_L) {
            *address = a;
            return nullptr;
        }
        // A jump stub: follow it, counting the JMP it stands for.
        a = m68k_read32((a + 2) & M68K_ADDRESS_MASK);
        m68k.insn_count++;
        // After the fourth stub, its target is handed back with null, without being looked up.
        if (++hops >= MAX_STUB_HOPS) {
            *address = a;
            return nullptr;
        }
    }
}

void dispatch_step() {
    u32 p = m68k.pc;
    if (p == PC_SLEEPING) {
        os9_idle_step();
        return;
    }
    m68k.pc = run_68k_at(p, "jump");
    // The flag is cleared before the handler runs, so an event raised inside on_event_pending
    // waits for the next step.
    if (m68k.event_pending) {
        m68k.event_pending = 0;
        on_event_pending();
    }
}

static void end_field_if_ready() {
    if (!frame_ready) return;
    frame_ready = 0;
    // Depth 1 is the main loop. run_until_flag nests deeper and gets the lighter end-of-field
    // work.
    if (run_depth == 1)
        end_field_main();
    else
        end_field_nested();
}

void run_main_loop() {
    // The loop never returns, so this depth is never given back.
    run_depth++;
    for (;;) {
        dispatch_step();
        end_field_if_ready();
    }
}

void run_until_frame() {
    while (!frame_ready) dispatch_step();
    frame_ready = 0;
}

void run_until_flag(i32* flag) {
    run_depth++;
    while (!*flag) {
        dispatch_step();
        end_field_if_ready();
    }
    run_depth--;
}

u32 call_68k(u32 target) {
    // The check runs before the increment, which allows 2,000 nested calls. The next call is
    // fatal.
    if (call_68k_depth >= CALL_68K_MAX_DEPTH) {
        u32 at = target & M68K_ADDRESS_MASK;
        fatal_error("native calls into 68000 code nested too deep at %06x (%s)", at, routine_name_for_address(at));
    }
    call_68k_depth++;
    u32 result = run_68k_at(target, "call");
    call_68k_depth--;
    return result;
}

const char* routine_name_for_address(u32 address) {
    const char* name = "?";
    u32 best = 0;
    for (u32 i = 0; i < routine_name_count; i++) {
        const routine_name& r = routine_names[i];
        // The routine with the greatest start at or below address wins. On equal starts, the later
        // entry wins. With no match the answer is "?".
        if (r.address <= address && r.address >= best) {
            best = r.address;
            name = r.name;
        }
    }
    return name;
}

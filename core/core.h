// The execution core's interface for the rest of the runtime: the log and
// the fatal report, the dispatch table and the run loops, the interpreter,
// and the settings the core reads.
#pragma once

#include <cstdio>

#include "base/generation.h"
#include "base/log.h"
#include "base/path_bytes.h"
#include "core/m68k.h"

struct state_stream;

// ---- settings and flags read by the core (set by the program entry and the
// end-of-field work) ----
constexpr size_t SAVES_DIR_SIZE = PLATFORM_PATH_BYTES;
extern char saves_dir[SAVES_DIR_SIZE];  // where every file the system writes lies
extern FILE* log_file;                   // recomp.log, or null: standard error only
extern i32 log_level;                    // 1 default, 2 --trace, 3 --trace3
extern i32 headless;                     // no window, sound, pacing, boxes or dialogs
extern i32 running_ahead;                // run-ahead fields mute all but level-0 lines
extern i32 use_interpreter;              // --interp: every address runs in the interpreter
extern i32 frame_ready;                  // a video field has ended

// ---- log and fatal report ----
// log_msg and fatal_error: base/log.h.
// Writes the whole 68000 memory (without the spare bytes) to
// saves_dir/ramdump.bin; returns 0 on success.
int write_ramdump();
// Joins saves_dir and a file name into out; returns 0, or -1 (and an empty
// out) when the path does not fit.
int saves_path(char* out, size_t size, const char* name);

// ---- dispatch and run loops ----
extern translated_fn* dispatch_slots;
extern i32 run_depth;
void build_dispatch_table();
translated_fn resolve_native_entry(u32* address);
void dispatch_step();
[[noreturn]] void run_main_loop();
void run_until_frame();
void run_until_flag(i32* flag);
const char* routine_name_for_address(u32 address);
void cpu_sync_state(state_stream* stream);
inline bool in_translated_window(u32 address) {
    return address >= translated_start && address < translated_end;
}
// Native calls into 68000 code nest on the host stack; past this depth the
// program ends with the fatal report instead of overflowing the stack.
constexpr i32 CALL_68K_MAX_DEPTH = 2000;
extern i32 call_68k_depth;

// ---- interpreter ----
extern u32 interp_pc;
extern i32 interp_leave;
extern i32 interp_branch_taken;
extern i32 interp_note_logged;
u32 interp_run(u32 address);
void interp_step();
void interp_call(u32 target);
void interp_jump(u32 target);

// The kernel's and the end of a field's entry points that the run loops
// call: core/calls_out.h.

// A bare machine for running flat 68000 programs without the OS-9 kernel:
// TRAP #0 answers F$Exit (code 6), which ends the run, and I$Write and
// I$WritLn (0x8A, 0x8C), which write D1 bytes at A0 to standard output like
// the console does (at most 511 a call, each carriage return as a line end,
// I$WritLn stopping after one; D1 = bytes written); every other call fails
// with E$UnkSvc. The clock's deadline can bound a run.
#pragma once

#include "core/m68k.h"

struct bare_machine_config {
    i64 insn_limit;      // 0: none; otherwise the run ends with a fatal report there
    int print_registers; // print the register block when the program exits
    // 0: none; otherwise a timed event is due every so many instructions,
    // so that loops leave at their backward branches as they do under the
    // kernel's scheduler (the bench uses this).
    i64 event_interval;
    // Called on F$Exit instead of ending the process (tests); null: exit().
    void (*on_exit)(u32 status);
};
extern bare_machine_config bare_machine;

// Allocates zeroed 68000 memory and the dispatch table, clears the register
// block and sets the clock's deadline from insn_limit and event_interval.
void bare_machine_reset();
// Reads an image file of at most M68K_MEMORY_SIZE - address bytes into
// 68000 memory at address. Returns 0, -1 when the file cannot be opened or
// read, or -2 when it does not fit (the file is not read past that point).
int bare_machine_load_file(const char* path, u32 address);
void bare_machine_print_registers();

// The one 68000 register block, the memory with its written-block marks,
// the reports that translated code raises, and the "CPU " save-state chunk.
#include "base/state_stream.h"
#include "core/core.h"

m68k_state m68k;
u8* m68k_memory = nullptr;
u8 m68k_written_blocks[M68K_BLOCK_COUNT];
u32 expected_a5 = 0;
i32 hooks_enabled = 1;

u32 report_bad_entry(u32 entry, u32 home) {
    fatal_error("bad entry %06x into function %06x (%s)", entry, home, routine_name_for_address(home));
}

void report_a5_changed(u32 address) {
    fatal_error("A5 changed (%08x, expected %08x) at %06x", m68k.a[5], expected_a5, address);
}

void report_cpu_exception(i32 vector, u32 address) {
    // The name is looked up for the same 24-bit address that is printed.
    address &= M68K_ADDRESS_MASK;
    fatal_error("CPU exception %d at %06x (%s)", vector, address, routine_name_for_address(address));
}

// The "CPU " chunk: the register block raw (104 bytes) and expected_a5.
// A load fails only on flag bytes or a system byte that the machine never
// writes (m68k_status_sound), which would give wrong conditions, carries
// and SR values. Every other value is taken, as the host runs safely with
// it: every memory access masks its address; the run loop takes any
// program counter (one inside the translated window where no translation
// begins ends the program with its report, as a jump there does); A5 is
// only compared. The clock and the deadline are checked against the
// timed-event schedule by the "OS9 " chunk, which is loaded next.
void cpu_sync_state(state_stream* stream) {
    state_stream_bytes(stream, &m68k, sizeof m68k);
    state_stream_bytes(stream, &expected_a5, sizeof expected_a5);
    if (stream->loading && !m68k_status_sound(m68k)) stream->error = 1;
}

// The bare machine's answers to the kernel entry points of the run loops.
#include "tools/m68k_run/bare_machine.h"

#include <cstdlib>
#include <cstring>

#include "core/core.h"

bare_machine_config bare_machine = {0, 0, 0, nullptr};

namespace {
constexpr u32 F_EXIT = 6;
constexpr u32 I_WRITE = 0x8A;
constexpr u32 I_WRITLN = 0x8C;
constexpr u32 E_UNKSVC = 208;
// The console takes at most this many bytes a call.
constexpr u32 CONSOLE_WRITE_MAX = 511;

// The next deadline: the limit or the next timed event, whichever is first.
i64 next_deadline() {
    i64 deadline = bare_machine.insn_limit ? bare_machine.insn_limit : INT64_MAX;
    if (bare_machine.event_interval > 0) {
        i64 next = m68k.insn_count + bare_machine.event_interval;
        if (next < deadline) deadline = next;
    }
    return deadline;
}
}  // namespace

void bare_machine_reset() {
    if (!m68k_memory) {
        m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
        if (!m68k_memory) fatal_error("out of memory for the 68000 memory");
    } else {
        memset(m68k_memory, 0, M68K_MEMORY_ALLOC);
    }
    if (!dispatch_slots) build_dispatch_table();
    memset(&m68k, 0, sizeof m68k);
    m68k.insn_deadline = next_deadline();
    expected_a5 = 0;
}

int bare_machine_load_file(const char* path, u32 address) {
    if (address > M68K_MEMORY_SIZE) return -2;
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    // Read straight into 68000 memory and at most one byte more than fits,
    // so that neither a huge file nor an endless one (a device) is taken in.
    size_t room = M68K_MEMORY_SIZE - address;
    size_t total = 0;
    int result = 0;
    for (;;) {
        size_t n = fread(m68k_memory + address + total, 1, room - total, f);
        total += n;
        if (total == room) {
            u8 extra;
            if (fread(&extra, 1, 1, f) == 1) result = -2;
            break;
        }
        if (n == 0) break;
    }
    if (result == 0 && ferror(f)) result = -1;
    fclose(f);
    if (result == -2) memset(m68k_memory + address, 0, room);
    m68k_mark_written(address, result == -2 ? room : total);
    return result;
}

void bare_machine_print_registers() {
    printf("pc=%06x d=%08x %08x %08x %08x %08x %08x %08x %08x\n", m68k.pc, m68k.d[0], m68k.d[1], m68k.d[2],
           m68k.d[3], m68k.d[4], m68k.d[5], m68k.d[6], m68k.d[7]);
    printf("a=%08x %08x %08x %08x %08x %08x %08x %08x\n", m68k.a[0], m68k.a[1], m68k.a[2], m68k.a[3],
           m68k.a[4], m68k.a[5], m68k.a[6], m68k.a[7]);
    printf("ccr=%02x sr=%04x insns=%lld\n", m68k_get_ccr(), m68k_get_sr(), (long long)m68k.insn_count);
    fflush(stdout);
}

u32 os9_syscall(u32 code, u32 next_address) {
    switch (code) {
    case F_EXIT: {
        u32 status = m68k.d[1] & 0xFFFF;
        // The process ends here: the register dump shows where.
        m68k.pc = next_address;
        if (bare_machine.print_registers) bare_machine_print_registers();
        if (bare_machine.on_exit) {
            bare_machine.on_exit(status);
            return PC_CHILD_EXITED;
        }
        fflush(stdout);
        // A host exit code keeps only 8 bits on Linux, where 256 would read
        // as success: larger statuses end the process with 255.
        exit(status > 255 ? 255 : (int)status);
    }
    case I_WRITE:
    case I_WRITLN: {
        // The bytes come one by one through the memory rule; a carriage
        // return is the 68000 side's line end.
        u32 count = m68k.d[1] < CONSOLE_WRITE_MAX ? m68k.d[1] : CONSOLE_WRITE_MAX;
        u32 written = 0;
        while (written < count) {
            u8 c = m68k_read8(m68k.a[0] + written);
            written++;
            putchar(c == '\r' ? '\n' : c);
            if (code == I_WRITLN && c == '\r') break;
        }
        fflush(stdout);
        m68k.d[1] = written;
        m68k.ccr_c = 0;
        return next_address;
    }
    default:
        m68k.d[1] = (m68k.d[1] & 0xFFFF0000) | E_UNKSVC;
        m68k.ccr_c = 1;
        return next_address;
    }
}

void os9_idle_step() { fatal_error("no process to wake: the bare machine has no kernel"); }

void on_event_pending() {
    if (bare_machine.insn_limit && m68k.insn_count >= bare_machine.insn_limit)
        fatal_error("instruction limit %lld reached at %06x", (long long)bare_machine.insn_limit, m68k.pc);
    m68k.insn_deadline = next_deadline();
}

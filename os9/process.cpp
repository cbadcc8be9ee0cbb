// Process records, the forked child's bookkeeping, and process creation:
// memory, initialised data, relocations, parameters and start registers.
#include <cstring>

#include "core/core.h"
#include "os9/os9.h"

os9_process os9_processes[OS9_PROCESS_SLOTS];
os9_process* os9_current_process = nullptr;
u32 os9_next_pid = 2;
os9_child_state os9_child;

namespace {

constexpr u64 MEMORY_END = M68K_MEMORY_SIZE;

u64 round16(u64 x) { return (x + 15) & ~(u64)15; }

// Copies count bytes inside 68000 memory in one run, cut so that neither
// side passes the memory's end.
void copy_in_memory(u32 to, u32 from, u32 count) {
    to &= M68K_ADDRESS_MASK;
    from &= M68K_ADDRESS_MASK;
    u64 n = count;
    if (n > MEMORY_END - to) n = MEMORY_END - to;
    if (n > MEMORY_END - from) n = MEMORY_END - from;
    memmove(m68k_memory + to, m68k_memory + from, (size_t)n);
    m68k_mark_written(to, (size_t)n);
}

// Walks one relocation list from address p and adds base to every word it
// names; answers the address after the list's end group. A list that never
// ends stops once it has walked through the whole memory.
u32 relocate_list(u32 p, u32 data, u32 base) {
    u64 walked = 0;
    while (walked < MEMORY_END) {
        u32 high = m68k_read16(p) & 0xFF;
        u32 count = m68k_read16(p + 2);
        p += 4;
        walked += 4 + 2 * (u64)count;
        if (count == 0) break;
        for (u32 i = 0; i < count; i++, p += 2) {
            u32 at = (data + (high << 16 | m68k_read16(p))) & M68K_ADDRESS_MASK;
            m68k_write32(at, m68k_read32(at) + base);
        }
    }
    return p;
}

}  // namespace

os9_process* os9_find_process(u32 pid) {
    for (auto& p : os9_processes)
        if (p.in_use && p.pid == pid) return &p;
    return nullptr;
}

u32 os9_current_pid() { return os9_current_process ? os9_current_process->pid : 1; }

int os9_is_main_process() { return os9_current_pid() == 1; }

u32 os9_create_process(u32 module, u32 pid, u32 parameters, u32 psize, u32 extra, u32 paths) {
    // Computed in 64 bits: sizes from the game that would wrap in 32 bits
    // are simply too large.
    u64 size = round16((u64)extra + m68k_read32(module + M_MEM) + m68k_read32(module + M_STACK) +
                       round16(psize) + 256);
    u32 data = size <= OS9_HEAP_SIZE ? os9_heap_take((u32)size) : 0;
    if (!data) fatal_error("out of memory creating process");
    memset(m68k_memory + data, 0, (size_t)size);
    m68k_mark_written(data, (size_t)size);

    u32 idata = m68k_read32(module + M_IDATA);
    if (idata) {
        u32 block = module + idata;
        copy_in_memory(data + m68k_read32(block), block + 8, m68k_read32(block + 4));
    }
    u32 irefs = m68k_read32(module + M_IREFS);
    if (irefs) {
        u32 p = relocate_list(module + irefs, data, module);
        relocate_list(p, data, data);
    }

    i64 clock = m68k.insn_count, deadline = m68k.insn_deadline;
    memset(&m68k, 0, sizeof m68k);
    m68k.insn_count = clock;
    m68k.insn_deadline = deadline;

    u32 top = data + (u32)size;
    u32 params = top - (u32)round16(psize) - 16;
    for (u32 i = 0; i < psize; i++) m68k_write8(params + i, m68k_read8(parameters + i));

    m68k.d[0] = pid;
    m68k.d[2] = 128;
    m68k.d[3] = paths;
    m68k.d[5] = psize;
    m68k.d[6] = (u32)size;
    m68k.a[1] = top;
    m68k.a[3] = module;
    m68k.a[5] = params;
    m68k.a[6] = data + 0x8000;
    m68k.a[7] = params;
    m68k.pc = module + m68k_read32(module + M_EXEC);
    return data;
}

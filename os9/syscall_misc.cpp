// The module, memory, time and alarm calls: F$Link, F$Load, F$Time,
// F$SetSys, F$SRqMem, F$SRqCMem, F$SRtMem and F$Alarm.
#include <cstring>
#include <ctime>

#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_internal.h"

namespace {

// os9_read_name cuts longer names to 63 characters.
constexpr int NAME_SIZE = 64;
// The headless clock starts here and advances one second per OS9_INSNS_PER_SECOND instructions, so
// repeated runs see the same times.
constexpr i64 HEADLESS_EPOCH = 820454400;  // 1996-01-01 00:00:00 UTC

// Fills the results of F$Link and F$Load: A2 is the module, A1 is its entry (module plus the
// offset at M_EXEC), and D0 and D1 hold its 16-bit type and attributes.
u32 linked(const os9_module_entry* row, u32 return_pc) {
    u32 module = row->addr;
    m68k.a[2] = module;
    m68k.a[1] = module + m68k_read32(module + M_EXEC);
    m68k.d[0] = m68k_read16(module + M_TYPE);
    m68k.d[1] = m68k_read16(module + M_ATTR);
    return os9_ok(return_pc);
}

}  // namespace

u32 os9_call_link(u32 return_pc) {
    char name[NAME_SIZE];
    os9_read_name(m68k.a[0], name, NAME_SIZE);
    os9_module_entry* row = os9_module_find(name);
    if (!row) {
        log_msg(1, "F$Link '%s' failed", name);
        return os9_fail(E_MNF, return_pc);
    }
    // Only F$Link counts a link; F$Load does not.
    row->links++;
    log_msg(1, "F$Link '%s' -> %06x", name, row->addr);
    return linked(row, return_pc);
}

u32 os9_call_load(u32 return_pc) {
    char name[NAME_SIZE];
    os9_read_name(m68k.a[0], name, NAME_SIZE);
    // Only the last path element is loaded, so "/dd/cmds/foo" loads "foo". The log still shows the
    // full name.
    const char* slash = strrchr(name, '/');
    os9_module_entry* row = os9_module_load(slash ? slash + 1 : name);
    if (!row) {
        log_msg(1, "F$Load '%s' failed", name);
        return os9_fail(E_PNNF, return_pc);
    }
    log_msg(1, "F$Load '%s' -> %06x", name, row->addr);
    return linked(row, return_pc);
}

u32 os9_call_time(u32 return_pc) {
    time_t seconds = headless ? (time_t)(m68k.insn_count / OS9_INSNS_PER_SECOND + HEADLESS_EPOCH) : time(nullptr);
    struct tm local;
    memset(&local, 0, sizeof local);
    // If localtime fails, the zeroed struct is used, which reports the date as day 0 of January
    // 1900.
    if (const struct tm* t = localtime(&seconds)) local = *t;
    // Packs the values as 00hhmmss and yyyymmdd. For example, 13:05:09 gives 0x000D0509 and
    // 1996-01-01 gives 0x07CC0101.
    m68k.d[0] = (u32)(local.tm_hour << 16 | local.tm_min << 8 | local.tm_sec);
    m68k.d[1] = (u32)((local.tm_year + 1900) << 16 | (local.tm_mon + 1) << 8 | local.tm_mday);
    // Ticks count from emulated instructions even when the date comes from the host clock.
    u32 ticks = (u32)(m68k.insn_count / OS9_INSNS_PER_TICK);
    m68k.d[3] = ticks;
    m68k.d[2] = 0x00640000 | (ticks % 100);
    return os9_ok(return_pc);
}

u32 os9_call_setsys(u32 return_pc) {
    u32 offset = m68k.d[0] & 0xFFFF;
    // Bit 31 of D1 selects a read. Offset 0x0E reads 100, and every other offset reads the tick
    // count. Writes are only logged.
    if (m68k.d[1] & 0x80000000) {
        u32 value = offset == 0x0E ? 100 : (u32)(m68k.insn_count / OS9_INSNS_PER_TICK);
        m68k.d[2] = value;
        if (log_level >= 2) log_msg(2, "F$SetSys read %x -> %u", offset, value);
    } else if (log_level >= 2) {
        log_msg(2, "F$SetSys write %x = %x (ignored)", offset, m68k.d[2]);
    }
    return os9_ok(return_pc);
}

u32 os9_call_srqmem(u32 return_pc, int colored) {
    // A request of all ones in D0 asks for 0x40000 bytes. The caller gets back the granted size,
    // which may differ from the request.
    u32 size = m68k.d[0] == 0xFFFFFFFF ? 0x40000 : m68k.d[0];
    u32 granted = 0;
    u32 address = os9_mem_alloc(size, &granted);
    if (log_level >= 2) {
        if (colored)
            log_msg(2, "F$SRqCMem %x type %x -> %06x", size, m68k.d[1], address);
        else
            log_msg(2, "F$SRqMem %x -> %06x", size, address);
    }
    if (!address) return os9_fail(E_MEMFUL, return_pc);
    m68k.d[0] = granted;
    m68k.a[2] = address;
    return os9_ok(return_pc);
}

u32 os9_call_srtmem(u32 return_pc) {
    // Frees the block at A2 with the size in D0 and always reports success.
    os9_mem_free(m68k.a[2], m68k.d[0]);
    return os9_ok(return_pc);
}

u32 os9_call_alarm(u32 return_pc) {
    u32 function = m68k.d[1] & 0xFFFF;
    // Function 0 cancels alarms. A D0 of 0 cancels every active alarm of any process; otherwise
    // only the alarm with that id is cancelled.
    if (function == 0) {
        for (auto& alarm : os9_alarms)
            if (alarm.active && (m68k.d[0] == 0 || alarm.id == m68k.d[0])) alarm.active = 0;
        return os9_ok(return_pc);
    }
    os9_alarm* slot = nullptr;
    for (auto& alarm : os9_alarms) {
        if (!alarm.active) {
            slot = &alarm;
            break;
        }
    }
    if (!slot) return os9_fail(E_MEMFUL, return_pc);
    u32 d3 = m68k.d[3];
    // With bit 31 set, the low 31 bits count units of 15625 instructions, so 0x80000002 gives
    // 31250. Otherwise D3 counts ticks.
    i64 t = (d3 & 0x80000000) ? (i64)(d3 & 0x7FFFFFFF) * 15625 : (i64)d3 * OS9_INSNS_PER_TICK;
    // A zero delay becomes one, so the alarm falls due after the current count and a cyclic period
    // is never zero.
    if (t == 0) t = 1;
    slot->active = 1;
    slot->pid = os9_current_pid();
    slot->id = os9_next_alarm_id++;
    slot->signal = m68k.d[2] & 0xFFFF;
    slot->due = m68k.insn_count + t;
    // Only function 2 repeats every t; any other function fires once.
    slot->period = function == 2 ? t : 0;
    // Keeps insn_deadline no later than the new alarm's due time.
    if (slot->due < m68k.insn_deadline) m68k.insn_deadline = slot->due;
    m68k.d[0] = slot->id;
    if (log_level >= 2) log_msg(2, "F$Alarm fn %u sig %u t %x -> id %u", function, slot->signal, d3, slot->id);
    return os9_ok(return_pc);
}

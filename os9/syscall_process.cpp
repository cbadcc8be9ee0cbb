// The process calls: F$Fork and F$Wait with the forked child running in a
// nested run loop, F$Chain, F$Exit, and the signal calls F$Send, F$Icpt,
// F$Sleep, F$RTE and F$SigMask.
#include <cstdlib>
#include <cstring>

#include "base/platform.h"
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_internal.h"

void (*os9_exit_handler)(u32 status) = nullptr;
i32 run_ahead_abort = 0;

namespace {

constexpr int NAME_SIZE = 64;

// The module named at A0: from the directory, else loaded from the disc.
os9_module_entry* find_or_load(const char* name) {
    os9_module_entry* row = os9_module_find(name);
    return row ? row : os9_module_load(name);
}

// F$Wait and F$Exit of process 1 while running ahead: the call does not
// happen. The run-ahead ends with this field and its snapshot comes back,
// so the call is made again for real, with its log lines, output and host
// file writes. Until then the process sleeps for good at the TRAP itself
// (return_pc - 4), so nothing runs past the call.
u32 abort_run_ahead(u32 return_pc) {
    run_ahead_abort = 1;
    frame_ready = 1;
    if (!os9_current_process) return return_pc - 4;
    os9_current_process->wake_time = OS9_NEVER;
    os9_current_process->resume_pc = return_pc - 4;
    return PC_SLEEPING;
}

// The alarms of a process go with its program: at F$Chain and at the
// forked child's F$Exit, so that a cyclic alarm of an ended child holds no
// slot and wakes nobody.
void cancel_alarms(u32 pid) {
    for (auto& alarm : os9_alarms)
        if (alarm.active && alarm.pid == pid) alarm.active = 0;
}

void warn_if_interpreted(const char* call, const char* name, u32 module) {
    u32 entry = module + m68k_read32(module + M_EXEC);
    if (!in_translated_window(entry))
        log_msg(1, "%s '%s': module at %06x is not recompiled, it will be interpreted", call, name, module);
}

}  // namespace

u32 os9_call_fork(u32 return_pc) {
    char name[NAME_SIZE];
    os9_read_name(m68k.a[0], name, NAME_SIZE);
    os9_module_entry* row = find_or_load(name);
    if (!row) {
        log_msg(1, "F$Fork '%s': module not found", name);
        return os9_fail(E_MNF, return_pc);
    }
    u32 module = row->addr;
    warn_if_interpreted("F$Fork", name, module);
    if (os9_child.state != 0) return os9_fail(E_PRCFUL, return_pc);

    u32 pid = os9_next_pid++;
    // After 2^32 - 2 forks the count wraps: 0 is no process and 1 is
    // process 1, so it goes on at 2.
    if (os9_next_pid < 2) os9_next_pid = 2;
    m68k_state parent = m68k;
    os9_create_process(module, pid, parent.a[1], parent.d[2], parent.d[1], parent.d[3] & 0xFFFF);
    os9_child.state = 1;
    os9_child.pid = pid;
    os9_child.regs = m68k;
    os9_child.module = module;
    os9_child.exited = 0;
    os9_child.exit_status = 0;
    m68k = parent;

    os9_process& slot = os9_processes[1];
    memset(&slot, 0, sizeof slot);
    slot.in_use = 1;
    slot.pid = pid;

    log_msg(1, "F$Fork '%s' -> pid %d", name, (int)pid);
    m68k.d[0] = pid;
    m68k.a[0] = os9_skip_name(m68k.a[0]);
    return os9_ok(return_pc);
}

u32 os9_call_wait(u32 return_pc) {
    if (os9_child.state != 1) return os9_fail(E_NOCHLD, return_pc);
    if (running_ahead) return abort_run_ahead(return_pc);
    m68k_state parent = m68k;
    os9_process* parent_process = os9_current_process;
    os9_process* child = os9_find_process(os9_child.pid);
    if (!child) fatal_error("forked child pid %u has no process record", os9_child.pid);
    os9_current_process = child;
    os9_child.state = 2;
    os9_child.exited = 0;
    m68k = os9_child.regs;
    m68k.insn_count = parent.insn_count;
    m68k.insn_deadline = parent.insn_deadline;

    log_msg(1, "running child pid %d", (int)os9_child.pid);
    run_until_flag(&os9_child.exited);

    i64 clock = m68k.insn_count, deadline = m68k.insn_deadline;
    m68k = parent;
    m68k.insn_count = clock;
    m68k.insn_deadline = deadline;
    os9_current_process = parent_process;

    u32 pid = os9_child.pid, status = os9_child.exit_status & 0xFFFF;
    child->in_use = 0;
    os9_child.state = 0;
    os9_child.exited = 0;
    log_msg(1, "child pid %d exited (%u)", (int)pid, status);
    m68k.d[0] = pid;
    m68k.d[1] = status;
    return os9_ok(return_pc);
}

u32 os9_call_chain(u32 return_pc) {
    char name[NAME_SIZE];
    os9_read_name(m68k.a[0], name, NAME_SIZE);
    os9_module_entry* row = find_or_load(name);
    if (!row) {
        log_msg(1, "F$Chain '%s': module not found", name);
        return os9_fail(E_MNF, return_pc);
    }
    u32 module = row->addr;
    warn_if_interpreted("F$Chain", name, module);

    os9_process* p = os9_current_process;
    u32 pid = p->pid;
    m68k_state caller = m68k;
    u32 data = os9_create_process(module, pid, caller.a[1], caller.d[2], caller.d[1], caller.d[3] & 0xFFFF);

    bool sets_a5 = module == OS9_MAIN_MODULE_ADDRESS;
    for (const os9_module_placement* f = fixed_module_placement; f->name && !sets_a5; f++) {
        if (f->address == module) {
            sets_a5 = f->a5_flag != 0;
            break;
        }
    }
    expected_a5 = sets_a5 ? data + m68k_read32(data + 4) + 8 : 0;

    p->sig_count = 0;
    p->icpt_handler = 0;
    p->icpt_a6 = 0;
    p->sig_mask = 0;
    p->context_depth = 0;
    cancel_alarms(pid);

    log_msg(1, "F$Chain '%s': module %06x, data %06x, a5=%06x, entry %06x", name, module, data, expected_a5,
            m68k.pc);
    return m68k.pc;
}

u32 os9_call_exit(u32 return_pc) {
    if (os9_current_process && os9_current_process->pid != 1) {
        cancel_alarms(os9_current_process->pid);
        os9_child.exit_status = m68k.d[1] & 0xFFFF;
        os9_child.exited = 1;
        return PC_CHILD_EXITED;
    }
    if (running_ahead) return abort_run_ahead(return_pc);
    log_msg(1, "F$Exit(%u)", m68k.d[1]);
    u32 status = m68k.d[1] & 0xFFFF;
    if (os9_exit_handler) {
        os9_exit_handler(status);
        return PC_CHILD_EXITED;
    }
    exit(platform_exit_code(status));
}

u32 os9_call_send(u32 return_pc) {
    u32 pid = m68k.d[0] & 0xFFFF;
    if (pid == 0) pid = os9_current_pid();
    if (!os9_find_process(pid)) return os9_fail(E_IPRCID, return_pc);
    os9_queue_signal(pid, m68k.d[1] & 0xFFFF);
    return os9_ok_or_deliver(return_pc);
}

u32 os9_call_icpt(u32 return_pc) {
    os9_current_process->icpt_handler = m68k.a[0];
    os9_current_process->icpt_a6 = m68k.a[6];
    log_msg(1, "F$Icpt handler %06x a6=%06x", m68k.a[0], m68k.a[6]);
    return os9_ok(return_pc);
}

u32 os9_call_sleep(u32 return_pc) {
    os9_process* p = os9_current_process;
    u32 ticks = m68k.d[0];
    p->sig_mask = 0;
    m68k.d[0] = 0;
    m68k.ccr_c = 0;
    if (os9_can_take_signal()) return os9_deliver_now(return_pc);
    p->wake_time = ticks ? m68k.insn_count + (i64)ticks * OS9_INSNS_PER_TICK : OS9_NEVER;
    p->resume_pc = return_pc;
    return PC_SLEEPING;
}

u32 os9_call_rte(u32 return_pc) {
    os9_process* p = os9_current_process;
    if (p->context_depth <= 0) fatal_error("F$RTE without signal context");
    if (p->context_depth > OS9_MAX_CONTEXTS) p->context_depth = OS9_MAX_CONTEXTS;
    const os9_signal_context& c = p->contexts[--p->context_depth];
    for (int i = 0; i < 8; i++) {
        m68k.d[i] = c.d[i];
        m68k.a[i] = c.a[i];
    }
    m68k_set_ccr(c.ccr);
    m68k.sr_system = c.sr_system & M68K_SR_SYSTEM_MASK;
    if (p->sig_mask > 0) p->sig_mask--;
    return c.pc;
}

u32 os9_call_sigmask(u32 return_pc) {
    os9_process* p = os9_current_process;
    u32 level = m68k.d[1] & 0xFFFF;
    if (level == 0)
        p->sig_mask = 0;
    else if (level == 1)
        p->sig_mask++;
    else if (level == 0xFFFF) {
        if (p->sig_mask > 0) p->sig_mask--;
    } else
        p->sig_mask = (i32)level;
    return os9_ok_or_deliver(return_pc);
}

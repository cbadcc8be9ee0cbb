// OS-9 signals: the per-process queue, the rule for when the current
// process can take one, and delivery into its intercept handler.
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_internal.h"

// An unknown pid is ignored. A signal that arrives while OS9_SIG_QUEUE_SIZE signals are already
// queued is dropped, so the queue keeps at most that many, in arrival order.
void os9_queue_signal(u32 pid, u32 signal) {
    os9_process* p = os9_find_process(pid);
    if (!p) return;
    if (p->sig_count >= 0 && p->sig_count < OS9_SIG_QUEUE_SIZE) p->sig_queue[p->sig_count++] = signal;
    if (log_level >= 2) log_msg(2, "signal %u queued for pid %d", signal, (int)pid);
}

// All three conditions must hold: a signal is queued, the mask is zero, and F$Icpt has set a
// handler. Any nonzero mask blocks delivery, whether it was raised by F$SigMask or by a handler
// that is still running.
int os9_can_take_signal() {
    const os9_process* p = os9_current_process;
    return p && p->sig_count > 0 && p->sig_mask == 0 && p->icpt_handler != 0;
}

int os9_deliver_signal() {
    if (!os9_can_take_signal()) return 0;
    os9_process* p = os9_current_process;
    // Clamping to the queue size keeps the shift inside sig_queue even if sig_count has run past
    // it.
    int count = p->sig_count > OS9_SIG_QUEUE_SIZE ? OS9_SIG_QUEUE_SIZE : p->sig_count;
    u32 signal = p->sig_queue[0];
    for (int i = 1; i < count; i++) p->sig_queue[i - 1] = p->sig_queue[i];
    p->sig_count = count - 1;
    if (p->context_depth < 0 || p->context_depth >= OS9_MAX_CONTEXTS) fatal_error("signal context overflow");

    // Each delivery pushes one saved context. F$RTE pops it back, so nested deliveries unwind in
    // reverse order.
    os9_signal_context& c = p->contexts[p->context_depth++];
    for (int i = 0; i < 8; i++) {
        c.d[i] = m68k.d[i];
        c.a[i] = m68k.a[i];
    }
    c.pc = m68k.pc;
    c.ccr = (u8)m68k_get_ccr();
    c.sr_system = m68k.sr_system;
    c.pad[0] = c.pad[1] = 0;

    // The handler gets the signal number in D1 and the A6 value recorded by F$Icpt.
    m68k.d[1] = signal;
    m68k.a[7] -= 80;
    m68k.a[6] = p->icpt_a6;
    m68k.pc = p->icpt_handler;
    // Raising the mask holds further signals back until F$RTE lowers it again.
    p->sig_mask++;
    if (log_level >= 2) log_msg(2, "deliver signal %u -> %06x", signal, p->icpt_handler);
    return 1;
}

// Clearing carry makes the call a success. The pc is set to return_pc before delivery, so a
// delivered signal saves it and F$RTE later resumes right after the call. The result is the
// handler's address, or return_pc when nothing is delivered.
u32 os9_deliver_now(u32 return_pc) {
    m68k.ccr_c = 0;
    m68k.pc = return_pc;
    os9_deliver_signal();
    return m68k.pc;
}

u32 os9_ok_or_deliver(u32 return_pc) {
    if (os9_can_take_signal()) return os9_deliver_now(return_pc);
    return os9_ok(return_pc);
}

// The event scheduler on the emulated clock: sound end, CD sector step,
// video field and alarms; the deadline; the idle step of a sleeping
// process; and the run loops' entry after a deadline exit.
#include <cstring>

#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "os9/os9_internal.h"

// Saved raw in the state chunk. Each active alarm holds a due clock, a period (0 for a one-shot),
// a pid and a signal.
os9_alarm os9_alarms[OS9_MAX_ALARMS];
u32 os9_next_alarm_id = 1;
// 66,666 × 60 and 53,333 × 75 both come to about four million, so 60 fields and 75 sectors take
// the same number of instructions.
i64 field_period = 66666, sector_period = 53333;
i64 field_due = 66666, sector_due = 53333;

namespace {

// The field and sector grid from clock 0 on.
void start_grid() {
    field_period = 66666;
    sector_period = 53333;
    field_due = field_period;
    sector_due = sector_period;
}

}  // namespace

void os9_scheduler_reset() {
    memset(os9_alarms, 0, sizeof os9_alarms);
    os9_next_alarm_id = 1;
    start_grid();
}

void init_timed_events() {
    start_grid();
    // The first sector step, at 53,333, comes before the first field, at 66,666.
    m68k.insn_deadline = sector_due;
}

void run_timed_events() {
    // Passes repeat while a sound end, sector or field fires, so a clock far ahead catches up one
    // period per pass. A firing alarm does not force another pass.
    for (bool fired = true; fired;) {
        fired = false;
        if (m68k.insn_count >= audio_next_event()) {
            audio_check_end();
            fired = true;
        }
        if (m68k.insn_count >= sector_due) {
            sector_due += sector_period;
            cdfm_sector_tick();
            fired = true;
        }
        if (m68k.insn_count >= field_due) {
            field_due += field_period;
            video_field();
            audio_field_tick();
            fired = true;
        }
        for (auto& alarm : os9_alarms) {
            if (!alarm.active || m68k.insn_count < alarm.due) continue;
            os9_queue_signal(alarm.pid, alarm.signal);
            if (alarm.period > 0)
                alarm.due += alarm.period;
            else
                alarm.active = 0;
        }
    }
    // The interpreter runs until the earliest of the field and sector dues, any active alarm's due
    // and the sound's end.
    i64 deadline = field_due < sector_due ? field_due : sector_due;
    for (const auto& alarm : os9_alarms)
        if (alarm.active && alarm.due < deadline) deadline = alarm.due;
    i64 sound = audio_next_event();
    if (sound < deadline) deadline = sound;
    m68k.insn_deadline = deadline;
}

void on_event_pending() {
    run_timed_events();
    if (os9_can_take_signal()) os9_deliver_signal();
}

void os9_idle_step() {
    os9_process* p = os9_current_process;
    if (!p) fatal_error("a process sleeps, but no process is current");
    // A signal that can be taken wins over the wake time: the process resumes at resume_pc and the
    // signal is delivered from there.
    if (os9_can_take_signal()) {
        m68k.pc = p->resume_pc;
        os9_deliver_signal();
    } else if (m68k.insn_count >= p->wake_time) {
        m68k.pc = p->resume_pc;
    } else {
        // The clock only moves forward. With the clock at 100,000 and the deadline at 133,332, the
        // clock jumps to 133,332 and the field due there fires.
        if (m68k.insn_count < m68k.insn_deadline) m68k.insn_count = m68k.insn_deadline;
        run_timed_events();
    }
}

// The event scheduler on the emulated clock, alarms, the signal queue,
// delivery into the intercept handler, and the idle step.
#include "tests/os9/fake_drivers.h"
#include "tests/os9/os9_test_support.h"

namespace {

// Only compared with the pc after a delivery; no code is placed there.
constexpr u32 HANDLER = 0x3000;

class SchedulerTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        fake_drivers_reset();
        init_timed_events();
    }
    // Process 1 lives in slot 0 of os9_processes.
    os9_process& p1() { return os9_processes[0]; }
    // Signals are delivered only once a handler is set; icpt_a6 is what A6 holds on entry to the
    // handler, as DeliveryPushesAContext checks.
    void set_handler() {
        p1().icpt_handler = HANDLER;
        p1().icpt_a6 = 0x8000;
    }
    // The audio tick follows every field, so its calls are dropped and the sector, field and
    // sound_end calls stay in order.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& c : fake.calls)
            if (c.rfind("audio_field", 0) != 0) out.push_back(c);
        return out;
    }
};

// The sector period is 53333 and the field period 66666, so after the field at 66666 the next
// deadline is the second sector at 106666. Each field end sets frame_ready.
TEST_F(SchedulerTest, SectorAndFieldOnTheirGrid) {
    EXPECT_EQ(m68k.insn_deadline, 53333);
    m68k.insn_count = 53333;
    run_timed_events();
    EXPECT_EQ(events(), (std::vector<std::string>{"sector 53333"}));
    EXPECT_EQ(m68k.insn_deadline, 66666);
    m68k.insn_count = 66666;
    run_timed_events();
    EXPECT_EQ(fake.calls.back(), "audio_field 66666");  // the audio tick follows the field
    EXPECT_EQ(m68k.insn_deadline, 106666);
    EXPECT_EQ(frame_ready, 1);
}

// At 200000 every source is late. Each pass fires each due source once and advances it by one
// period, so the sector goes 53333→106666→159999→213332 and the field goes
// 66666→133332→199998→266664, three firings apiece and none skipped.
TEST_F(SchedulerTest, LateSourcesCatchUpOnePerPass) {
    m68k.insn_count = 200000;
    run_timed_events();
    EXPECT_EQ(events(), (std::vector<std::string>{"sector 200000", "field 200000", "sector 200000", "field 200000",
                                                  "sector 200000", "field 200000"}));
    EXPECT_EQ(sector_due, 53333 * 4);
    EXPECT_EQ(field_due, 66666 * 4);
    EXPECT_EQ(m68k.insn_deadline, 53333 * 4);
}

// A sound end earlier than the first sector becomes the deadline. When both are due at 53333, the
// sound end fires first.
TEST_F(SchedulerTest, SoundEndComesFirstAndSetsTheDeadline) {
    fake.sound_end = 40000;
    run_timed_events();
    EXPECT_EQ(m68k.insn_deadline, 40000);
    fake.sound_end = 53333;
    m68k.insn_count = 53333;
    run_timed_events();
    EXPECT_EQ(events(), (std::vector<std::string>{"sound_end 53333", "sector 53333"}));
}

// Alarm 0 is one-shot, due at 10000 with signal 5. Alarm 1 is cyclic with signal 6 and period
// 40000. At 160000, alarm 1 is due at 120000 and at 160000, so one call queues signal 6 twice and
// leaves it due at 200000. The deadline 199998 is the third field, 66666 × 3.
TEST_F(SchedulerTest, OneShotAndCyclicAlarms) {
    os9_alarms[0] = {1, 1, 1, 5, 10000, 0};
    os9_alarms[1] = {1, 1, 2, 6, 40000, 40000};
    run_timed_events();
    EXPECT_EQ(m68k.insn_deadline, 10000);
    const struct {
        i64 clock;
        std::vector<u32> queued;
        i64 deadline;
    } steps[] = {
        {10000, {5}, 40000},
        {40000, {5, 6}, 53333},
        {53333, {5, 6}, 66666},
        {80000, {5, 6, 6}, 106666},
        {160000, {5, 6, 6, 6, 6}, 199998},  // the sector fired, so a second pass re-fires it
    };
    for (const auto& s : steps) {
        m68k.insn_count = s.clock;
        run_timed_events();
        EXPECT_EQ(std::vector<u32>(p1().sig_queue, p1().sig_queue + p1().sig_count), s.queued) << s.clock;
        EXPECT_EQ(m68k.insn_deadline, s.deadline) << s.clock;
    }
    EXPECT_EQ(os9_alarms[0].active, 0);
    EXPECT_EQ(os9_alarms[1].due, 200000);
}

// The sector and the field are pushed far away so only the alarm is due. At clock 3500 the alarm,
// due at 1000, fires once per call, at 1000, 2000 and 3000. The fourth call finds it due at 4000,
// after the clock, so the count stays 3.
TEST_F(SchedulerTest, LateCyclicAlarmFiresOncePerCallAlone) {
    sector_due = field_due = 1000000000;
    os9_alarms[0] = {1, 1, 1, 2, 1000, 1000};
    m68k.insn_count = 3500;
    for (int call = 1; call <= 4; call++) {
        run_timed_events();
        EXPECT_EQ(p1().sig_count, call < 4 ? call : 3) << call;
    }
    EXPECT_EQ(m68k.insn_deadline, 4000);
}

TEST_F(SchedulerTest, QueueHoldsSixtyFourSignals) {
    // The 65th signal finds the queue full and is not kept.
    for (u32 s = 1; s <= 65; s++) os9_queue_signal(1, s);
    os9_queue_signal(42, 1);  // no such process: nowhere
    ASSERT_EQ(p1().sig_count, 64);
    set_handler();
    for (u32 s = 1; s <= 64; s++) {
        ASSERT_EQ(os9_deliver_signal(), 1);
        EXPECT_EQ(m68k.d[1], s);
        // Each delivery raises the mask and pushes a context, so both are reset to let the next
        // signal through; the signals come out in the order they were queued.
        p1().sig_mask = 0;
        p1().context_depth = 0;
    }
    EXPECT_EQ(os9_deliver_signal(), 0);
}

// The status register 0x2715 is saved in two parts: the low byte 0x15 as ccr and the high byte
// 0x27 as sr_system. The handler gets the signal in d1 and A7 lowered by 80 bytes. The other
// registers, such as d2, are kept, and the mask is raised to 1.
TEST_F(SchedulerTest, DeliveryPushesAContext) {
    set_handler();
    for (int i = 0; i < 8; i++) m68k.d[i] = 0x100 + i, m68k.a[i] = 0x200 + i;
    m68k.a[7] = 0x9000;
    m68k.pc = 0x4444;
    m68k_set_sr(0x2715);
    EXPECT_EQ(os9_deliver_signal(), 0);  // nothing queued
    os9_queue_signal(1, 77);
    p1().sig_mask = 1;
    EXPECT_EQ(os9_deliver_signal(), 0);  // masked
    p1().sig_mask = 0;
    ASSERT_EQ(os9_deliver_signal(), 1);
    const os9_signal_context& c = p1().contexts[0];
    EXPECT_EQ(p1().context_depth, 1);
    EXPECT_EQ(c.pc, 0x4444u);
    EXPECT_EQ(c.d[1], 0x101u);
    EXPECT_EQ(c.a[7], 0x9000u);
    EXPECT_EQ(c.ccr, 0x15);
    EXPECT_EQ(c.sr_system, 0x27);
    EXPECT_EQ(m68k.pc, HANDLER);
    EXPECT_EQ(m68k.d[1], 77u);
    EXPECT_EQ(m68k.a[7], 0x9000u - 80);
    EXPECT_EQ(m68k.a[6], 0x8000u);
    EXPECT_EQ(m68k.d[2], 0x102u);
    EXPECT_EQ(p1().sig_mask, 1);
}

// Sixteen contexts fit, so a delivery at depth 16 ends the program with exit code 1.
TEST_F(SchedulerTest, SeventeenthNestedDeliveryIsFatal) {
    set_handler();
    p1().context_depth = 16;
    os9_queue_signal(1, 1);
    EXPECT_EXIT(os9_deliver_signal(), ::testing::ExitedWithCode(1), "signal context overflow");
}

// Due events run before the delivery check: the alarm at 100 queues signal 9 in the same call, and
// it is delivered with 0x5000 saved as the return pc.
TEST_F(SchedulerTest, EventPendingRunsEventsThenDelivers) {
    set_handler();
    os9_alarms[0] = {1, 1, 1, 9, 100, 0};
    m68k.insn_count = 100;
    m68k.pc = 0x5000;
    on_event_pending();
    EXPECT_EQ(m68k.pc, HANDLER);
    EXPECT_EQ(p1().contexts[0].pc, 0x5000u);
    EXPECT_EQ(m68k.d[1], 9u);
}

// The idle step moves the clock to the next deadline, the sector at 53333, and runs it. The wake
// time of 10000 has passed, but the process leaves PC_SLEEPING only on the next idle step, which
// resumes at resume_pc without moving the clock.
TEST_F(SchedulerTest, SleeperWakesAtTheFirstEventAfterItsTime) {
    p1().wake_time = 10000;
    p1().resume_pc = 0x6000;
    m68k.pc = PC_SLEEPING;
    os9_idle_step();
    EXPECT_EQ(m68k.insn_count, 53333);  // moved to the deadline, the sector ran
    EXPECT_EQ(m68k.pc, PC_SLEEPING);
    os9_idle_step();
    EXPECT_EQ(m68k.pc, 0x6000u);
    EXPECT_EQ(m68k.insn_count, 53333);
}

// With no wake time, only the alarm at 20000 ends the sleep. The second idle step delivers its
// signal with resume_pc saved as the context's pc.
TEST_F(SchedulerTest, SleeperWakesIntoItsHandler) {
    set_handler();
    p1().wake_time = OS9_NEVER;
    p1().resume_pc = 0x6000;
    os9_alarms[0] = {1, 1, 1, 3, 20000, 0};
    run_timed_events();
    m68k.pc = PC_SLEEPING;
    os9_idle_step();  // the clock jumps to the alarm and queues its signal
    EXPECT_EQ(m68k.insn_count, 20000);
    EXPECT_EQ(m68k.pc, PC_SLEEPING);
    os9_idle_step();
    EXPECT_EQ(m68k.pc, HANDLER);
    EXPECT_EQ(p1().contexts[0].pc, 0x6000u);
    EXPECT_EQ(m68k.insn_count, 20000);
}

// The masked signal stays queued. Writing the mask field directly delivers nothing; only the next
// on_event_pending, a delivery point, does. F$SigMask, by contrast, delivers at once
// (SignalMaskLevels).
TEST_F(SchedulerTest, MaskedSignalWaitsForADeliveryPoint) {
    set_handler();
    p1().sig_mask = 1;
    os9_queue_signal(1, 4);
    m68k.pc = 0x5000;
    on_event_pending();
    EXPECT_EQ(m68k.pc, 0x5000u);
    p1().sig_mask = 0;
    EXPECT_EQ(m68k.pc, 0x5000u);  // lowering the mask alone delivers nothing
    on_event_pending();
    EXPECT_EQ(m68k.pc, HANDLER);
}

// The signal goes to slot 1's queue, and process 1's own empty queue leaves nothing for
// os9_can_take_signal to take.
TEST_F(SchedulerTest, SignalsForTheOtherProcessWait) {
    set_handler();
    os9_processes[1].in_use = 1;
    os9_processes[1].pid = 2;
    os9_queue_signal(2, 8);
    EXPECT_EQ(os9_processes[1].sig_count, 1);
    EXPECT_EQ(os9_can_take_signal(), 0);
}

}  // namespace

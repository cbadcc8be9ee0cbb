// The system-call dispatcher at the C++ level: the error convention, the
// once-per-code report, the trace lines, and the F$ calls' edge cases.
#include <cstring>

#include "tests/os9/fake_drivers.h"
#include "tests/os9/os9_test_support.h"

namespace {

constexpr u32 HANDLER = 0x3000;
// The address where put_text writes names for calls that take A0 as a name.
constexpr u32 NAME = 0x2000;

class SyscallTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        fake_drivers_reset();
        init_timed_events();
    }
    os9_process& p1() { return os9_processes[0]; }
    void set_handler() {
        p1().icpt_handler = HANDLER;
        p1().icpt_a6 = 0x8000;
    }
    u32 call_with_name(u32 code, const std::string& name) {
        m68k.a[0] = put_text(NAME, name);
        return call(code);
    }
};

// A failed call sets the carry, puts E_UNKSVC in d1's low word while keeping the high word
// (0xABCD), and leaves Z alone. A code is reported only once per low byte: 0x10B stays silent
// after 0x0B, and 0x1FF stays silent after 0xFFFF.
TEST_F(SyscallTest, UnimplementedCodesAnswerOnceReported) {
    const struct {
        u32 code;
        int reports;  // report lines naming the code after the call
    } cases[] = {{0x0B, 1}, {0x0B, 1}, {0x10B, 0}, {0x80, 1}, {0x85, 1}, {0x90, 1}, {0xFFFF, 1}, {0x1FF, 0}};
    for (const auto& c : cases) {
        m68k.d[1] = 0xABCD0000;
        m68k.ccr_c = 0;
        m68k.ccr_z = 1;
        EXPECT_EQ(call(c.code), RETURN_PC);
        EXPECT_TRUE(failed());
        EXPECT_EQ(m68k.d[1], 0xABCD0000u | E_UNKSVC) << c.code;
        EXPECT_EQ(m68k.ccr_z, 1);
        char line[80];
        snprintf(line, sizeof line, "unimplemented OS-9 call $%02x at 001000 (?)", c.code);
        EXPECT_EQ(log_count(line), c.reports) << c.code;
    }
}

// A code met first in a field run ahead is answered there but reported
// only when the real field makes the call.
TEST_F(SyscallTest, UnimplementedCodeMetWhileRunningAheadIsReportedInTheRealField) {
    // While running ahead, calls are answered with E_UNKSVC but never reported or marked. The real
    // call of 0x10B is then reported with its full code, and the later 0x0B, which shares its low
    // byte, is not reported.
    running_ahead = 1;
    for (u32 code : {0x0Bu, 0x10Bu, 0x0Bu}) {
        m68k.d[1] = 0;
        EXPECT_EQ(call(code), RETURN_PC);
        EXPECT_EQ(error(), E_UNKSVC);
    }
    running_ahead = 0;
    EXPECT_EQ(log_count("unimplemented OS-9 call"), 0);
    call(0x10B);
    call(0x0B);
    EXPECT_EQ(log_count("unimplemented OS-9 call $10b at 001000 (?): returning E$UnkSvc"), 1);
    EXPECT_EQ(log_count("unimplemented OS-9 call"), 1);  // per low byte
}

// Level 1 logs no trace line; level 2 adds the trace line with its registers; level 3 adds the "
// bt:" backtrace. At level 3 the line shows d0=00000001 because the previous 0x0C call left d0 at
// 1.
TEST_F(SyscallTest, TraceLinesFollowTheLogLevel) {
    m68k.d[0] = 0x11;
    m68k.a[0] = 0x123456;
    log_level = 1;
    call(0x0C);
    EXPECT_EQ(log_count("os9 0c"), 0);
    log_level = 2;
    m68k.d[0] = 0x11;
    call(0x0C);
    EXPECT_EQ(log_count("os9 0c d0=00000011 d1=00000000 d2=00000000 a0=123456 from 001004 caller 000000 (?)"), 1);
    EXPECT_EQ(log_count("   bt:"), 0);
    log_level = 3;
    call(0x0C);
    EXPECT_EQ(log_count("os9 0c d0=00000001"), 1);
    EXPECT_EQ(log_count("   bt:\n"), 1);
}

// The carry is set before each call, so a clear carry afterwards shows success. 0x07 zeroes d0 and
// a1, 0x0C sets d0 to 1 and d1 to 0, and the rest leave all three registers as they were.
TEST_F(SyscallTest, CallsThatOnlySucceed) {
    const struct {
        u32 code;
        u32 d0, d1, a1;  // expected afterwards
    } cases[] = {
        {0x02, 0x55, 0x66, 0x77}, {0x07, 0, 0x66, 0}, {0x0C, 1, 0, 0x77},
        {0x0D, 0x55, 0x66, 0x77}, {0x1D, 0x55, 0x66, 0x77}, {0x21, 0x55, 0x66, 0x77},
    };
    for (const auto& c : cases) {
        m68k.d[0] = 0x55, m68k.d[1] = 0x66, m68k.a[1] = 0x77;
        m68k.ccr_c = 1;
        EXPECT_EQ(call(c.code), RETURN_PC);
        EXPECT_FALSE(failed()) << c.code;
        EXPECT_EQ(m68k.d[0], c.d0) << c.code;
        EXPECT_EQ(m68k.d[1], c.d1) << c.code;
        EXPECT_EQ(m68k.a[1], c.a1) << c.code;
    }
}

// F$Load reports the module at a2 and its entry at a1 (module + exec 0x48). d0 holds type and lang
// (0x0201) and d1 holds attr and revs (0x8003). Names match without regard to case, and each link
// raises the link count.
TEST_F(SyscallTest, LinkFindsOnlyTheDirectory) {
    mkmodule_layout layout;
    layout.name = "libmod";
    layout.code = {0x4E, 0x75};
    layout.exec = 0x48;
    layout.type = 0x02, layout.lang = 0x01, layout.attr = 0x80, layout.revs = 0x03;
    open_disc({{"libmod", mkmodule_build(layout)}});
    call_with_name(0x00, "libmod");
    EXPECT_TRUE(failed());
    EXPECT_EQ(error(), E_MNF);
    EXPECT_EQ(log_count("F$Link 'libmod' failed"), 1);

    call_with_name(0x01, "/cd/LIBMOD");
    ASSERT_FALSE(failed());
    u32 module = m68k.a[2];
    EXPECT_EQ(log_count("F$Load '/cd/LIBMOD' -> "), 1);
    EXPECT_EQ(m68k.a[1], module + 0x48);
    EXPECT_EQ(m68k.d[0], 0x0201u);
    EXPECT_EQ(m68k.d[1], 0x8003u);
    EXPECT_EQ(m68k.a[0], NAME);

    m68k.d[0] = m68k.d[1] = 0xFFFFFFFF;
    call_with_name(0x00, "LibMod");
    ASSERT_FALSE(failed());
    EXPECT_EQ(m68k.a[2], module);
    EXPECT_EQ(m68k.d[0], 0x0201u);
    EXPECT_EQ(os9_module_find("libmod")->links, 2u);

    call_with_name(0x01, "/cd/none");
    EXPECT_EQ(error(), E_PNNF);
    EXPECT_EQ(log_count("F$Load '/cd/none' failed"), 1);
}

TEST_F(SyscallTest, NamesWithoutAnEndAreCut) {
    // A name running to the top of memory and beyond: the read wraps within
    // the memory and stops at 63 characters.
    memset(m68k_memory + 0xFFFFD0, 'A', 0x30);
    memset(m68k_memory, 'B', 0x30);
    m68k.a[0] = 0xFFFFD0;
    call(0x00);
    EXPECT_EQ(error(), E_MNF);
    EXPECT_EQ(log_count("F$Link '" + std::string(48, 'A') + std::string(15, 'B') + "' failed"), 1);
}

// The child's pid comes back in d0, and a0 is moved past the module name, NAME + 3 for "kid",
// leaving the parameters. A second fork while the child is still waiting fails with E_PRCFUL.
// F$Wait then runs the child's two instructions (clock 1000 → 1002), returns its exit status 5 in
// d1 and restores the parent's registers.
TEST_F(SyscallTest, ForkRulesAndWaitRunsTheChild) {
    // The child: moveq #5,d1; F$Exit.
    mkmodule_layout layout;
    layout.name = "kid";
    layout.code = {0x72, 0x05, 0x4E, 0x40, 0x00, 0x06};
    open_disc({{"kid", mkmodule_build(layout)}});
    call_with_name(0x04, "");
    EXPECT_EQ(error(), E_NOCHLD);
    call_with_name(0x03, "nobody");
    EXPECT_EQ(error(), E_MNF);
    EXPECT_EQ(log_count("F$Fork 'nobody': module not found"), 1);

    m68k.d[5] = 0x5555;
    m68k.a[0] = put_text(NAME, "kid params");
    m68k.insn_count = 1000;
    call(0x03);
    ASSERT_FALSE(failed());
    EXPECT_EQ(m68k.d[0], 2u);
    EXPECT_EQ(m68k.a[0], NAME + 3);
    EXPECT_EQ(os9_child.state, 1);
    EXPECT_EQ(os9_processes[1].pid, 2u);
    EXPECT_EQ(m68k.d[5], 0x5555u);  // the parent's registers are back
    EXPECT_EQ(log_count("F$Fork 'kid': module at"), 1);  // the window is empty: interpreted
    EXPECT_EQ(log_count("F$Fork 'kid' -> pid 2"), 1);
    m68k.a[0] = NAME;
    call(0x03);
    EXPECT_EQ(error(), E_PRCFUL);

    m68k.d[5] = 0x7777;
    m68k.pc = 0x4000;
    EXPECT_EQ(call(0x04), RETURN_PC);
    ASSERT_FALSE(failed());
    EXPECT_EQ(m68k.d[0], 2u);
    EXPECT_EQ(m68k.d[1], 5u);
    EXPECT_EQ(m68k.d[5], 0x7777u);
    EXPECT_EQ(m68k.insn_count, 1002);  // the child's two instructions
    EXPECT_EQ(os9_child.state, 0);
    EXPECT_EQ(os9_processes[1].in_use, 0u);
    EXPECT_EQ(os9_current_process, &os9_processes[0]);
    EXPECT_EQ(log_count("running child pid 2"), 1);
    EXPECT_EQ(log_count("child pid 2 exited (5)"), 1);
    call(0x04);
    EXPECT_EQ(error(), E_NOCHLD);
    m68k.a[0] = NAME;
    call(0x03);
    EXPECT_EQ(m68k.d[0], 3u);  // pids only grow
}

// The child's alarms go with its F$Exit, as a chained program's go with
// F$Chain: its slots are free again for the parent, and no cyclic alarm
// goes on waking the scheduler for a process that is gone. The parent's
// own alarm stays.
TEST_F(SyscallTest, AForkedChildsAlarmsGoWithItsExit) {
    mkmodule_layout layout;
    layout.name = "kid";
    layout.code = {
        0x72, 0x02, 0x74, 0x09, 0x76, 0x01, 0x4E, 0x40, 0x00, 0x56,  // cyclic alarm of one tick
        0x72, 0x01, 0x76, 0x64, 0x4E, 0x40, 0x00, 0x56,              // one-shot in 100 ticks
        0x72, 0x05, 0x4E, 0x40, 0x00, 0x06,                          // moveq #5,d1; F$Exit
    };
    open_disc({{"kid", mkmodule_build(layout)}});
    // The parent's own cyclic alarm, signal 8 every 10 ticks, takes id 1; the child's two alarms
    // take ids 2 and 3.
    m68k.d[1] = 2;
    m68k.d[2] = 8;
    m68k.d[3] = 10;
    call(0x56);
    ASSERT_FALSE(failed());
    call_with_name(0x03, "kid");
    ASSERT_FALSE(failed());
    call(0x04);
    ASSERT_FALSE(failed());
    ASSERT_EQ(m68k.d[1], 5u);
    EXPECT_EQ(os9_next_alarm_id, 4u);  // the child's two alarms were made
    int active = 0;
    for (const auto& a : os9_alarms) active += a.active;
    EXPECT_EQ(active, 1);
    EXPECT_EQ(os9_alarms[0].active, 1);
    EXPECT_EQ(os9_alarms[0].pid, 1u);
    int created = 0;
    for (int i = 0; i < 20; i++) {
        m68k.d[1] = 1;
        m68k.d[3] = 10;
        call(0x56);
        created += !failed();
    }
    // Sixteen slots, with the parent's alarm still holding one, leave room for 15 more.
    EXPECT_EQ(created, 15);
}

TEST_F(SyscallTest, PidsGoOnAtTwoWhenTheCountWraps) {
    mkmodule_layout layout;
    layout.name = "kid";
    layout.code = {0x72, 0x05, 0x4E, 0x40, 0x00, 0x06};  // moveq #5,d1; F$Exit
    open_disc({{"kid", mkmodule_build(layout)}});
    // The first fork gets 0xFFFFFFFF itself. The count then wraps past 0 and 1, the pid of process
    // 1, and goes on at 2 and 3.
    os9_next_pid = 0xFFFFFFFF;  // after 2^32 - 3 forks and waits
    for (u32 pid : {0xFFFFFFFFu, 2u, 3u}) {
        m68k.d[1] = m68k.d[2] = 0;
        call_with_name(0x03, "kid");
        ASSERT_FALSE(failed());
        EXPECT_EQ(m68k.d[0], pid);
        call(0x04);
        ASSERT_FALSE(failed());
        EXPECT_EQ(m68k.d[0], pid);  // the child's own exit, not process 1's
        EXPECT_EQ(m68k.d[1], 5u);
    }
}

// Running ahead, F$Wait does not run the child. Process 1 sleeps with no wake time and the
// run-ahead is aborted. resume_pc is set 4 bytes back, the length of the TRAP #0 and its code
// word, so the real field makes the call again.
TEST_F(SyscallTest, WaitWhileRunningAheadLeavesTheChildForked) {
    open_disc({{"kid", test_module("kid")}});
    call_with_name(0x03, "kid");
    running_ahead = 1;
    EXPECT_EQ(call(0x04), PC_SLEEPING);
    EXPECT_EQ(frame_ready, 1);
    EXPECT_EQ(run_ahead_abort, 1);
    EXPECT_EQ(os9_child.state, 1);
    EXPECT_EQ(p1().wake_time, OS9_NEVER);
    EXPECT_EQ(p1().resume_pc, RETURN_PC - 4);
}

TEST_F(SyscallTest, ExitOfProcessOneEndsTheProgram) {
    m68k.d[1] = 0x00010003;
    // The status 0x00010003 is logged whole as 65539, but the process exit code comes out as its
    // low byte, 3.
    EXPECT_EXIT(call(0x06), ::testing::ExitedWithCode(3), "F\\$Exit\\(65539\\)");
}

TEST_F(SyscallTest, ChainStartsANewProgramUnderThePid) {
    open_disc({{"cdi_grundholt", test_module("cdi_grundholt")}, {"other", test_module("other")}});
    set_handler();
    os9_queue_signal(1, 3);
    p1().sig_mask = 2;
    p1().context_depth = 1;
    os9_alarms[0] = {1, 1, 1, 1, 100, 0};
    os9_alarms[1] = {1, 2, 2, 1, 100, 0};
    m68k.insn_count = 500;
    // The answer is the new entry: module 0x104000 plus exec offset 0x48. Signal, handler, mask
    // and context state are all cleared, along with the alarms of pid 1 only; the clock is
    // unchanged.
    u32 next = call_with_name(0x05, "cdi_grundholt");
    EXPECT_EQ(next, 0x104000u + 0x48);
    EXPECT_EQ(m68k.d[0], 1u);
    EXPECT_EQ(m68k.insn_count, 500);
    EXPECT_EQ(expected_a5, m68k.a[6] - 0x8000 + 8);
    EXPECT_EQ(p1().sig_count, 0);
    EXPECT_EQ(p1().icpt_handler, 0u);
    EXPECT_EQ(p1().sig_mask, 0);
    EXPECT_EQ(p1().context_depth, 0);
    EXPECT_EQ(os9_alarms[0].active, 0);
    EXPECT_EQ(os9_alarms[1].active, 1);  // another process's alarm stays
    EXPECT_EQ(log_count("F$Chain 'cdi_grundholt': module 104000"), 1);

    next = call_with_name(0x05, "other");
    EXPECT_EQ(expected_a5, 0u);  // not a module whose chain sets A5
    call_with_name(0x05, "gone");
    EXPECT_EQ(error(), E_MNF);
    EXPECT_EQ(log_count("F$Chain 'gone': module not found"), 1);
}

// A sleep of 0 ticks has no wake time. Other counts are multiplied by 40000 instructions per tick
// with the high bit kept, so 0x80000010 wakes at 1000 + 0x80000010 × 40000. F$Sleep clears the
// mask, so a queued signal is delivered at once. F$RTE restores the saved registers (d0 0, carry
// clear), and a second F$RTE with no context left ends the program.
TEST_F(SyscallTest, SleepAndImmediateDelivery) {
    m68k.d[0] = 0;
    EXPECT_EQ(call(0x0A), PC_SLEEPING);
    EXPECT_EQ(p1().wake_time, OS9_NEVER);
    EXPECT_EQ(p1().resume_pc, RETURN_PC);
    m68k.insn_count = 1000;
    m68k.d[0] = 0x80000010;  // the high bit means nothing
    EXPECT_EQ(call(0x0A), PC_SLEEPING);
    EXPECT_EQ(p1().wake_time, 1000 + 0x80000010ll * 40000);
    EXPECT_EQ(m68k.d[0], 0u);

    set_handler();
    p1().sig_mask = 3;  // F$Sleep clears the mask
    os9_queue_signal(1, 12);
    m68k.d[0] = 50;
    m68k.ccr_c = 1;
    EXPECT_EQ(call(0x0A), HANDLER);
    EXPECT_EQ(m68k.d[1], 12u);
    m68k.d[0] = 0x999;
    EXPECT_EQ(call(0x1E), RETURN_PC);  // F$RTE
    EXPECT_EQ(m68k.d[0], 0u);
    EXPECT_EQ(m68k.ccr_c, 0);
    EXPECT_EQ(p1().sig_mask, 0);
    EXPECT_EXIT(call(0x1E), ::testing::ExitedWithCode(1), "F\\$RTE without signal context");
}

// Pid 9 does not exist, so the call fails with E_IPRCID. Only d1's low word becomes the signal
// (0x21). The second send queues another signal, but the first, still queued, is delivered ahead
// of it, with RETURN_PC saved as the context's pc.
TEST_F(SyscallTest, SendQueuesAndMayDeliver) {
    m68k.d[0] = 9;
    call(0x08);
    EXPECT_EQ(error(), E_IPRCID);
    m68k.d[0] = 0x10000;  // only D0.w counts: pid 0 is the caller
    m68k.d[1] = 0xFFFF0021;
    EXPECT_EQ(call(0x08), RETURN_PC);
    EXPECT_FALSE(failed());
    EXPECT_EQ(p1().sig_queue[0], 0x21u);
    set_handler();
    m68k.d[0] = 1;
    EXPECT_EQ(call(0x08), HANDLER);
    EXPECT_EQ(m68k.d[1], 0x21u);  // the older signal comes first
    EXPECT_EQ(p1().contexts[0].pc, RETURN_PC);
}

TEST_F(SyscallTest, InterceptSetsTheHandler) {
    m68k.a[0] = 0x3456;
    m68k.a[6] = 0x7890;
    call(0x09);
    EXPECT_EQ(p1().icpt_handler, 0x3456u);
    EXPECT_EQ(p1().icpt_a6, 0x7890u);
    EXPECT_EQ(log_count("F$Icpt handler 003456 a6=007890"), 1);
}

// Only d1's low word is read. 0 clears the mask, 1 raises it by one, 0xFFFF lowers it by one and
// stops at 0, and another value such as 5 sets it.
TEST_F(SyscallTest, SignalMaskLevels) {
    const struct {
        i32 before;
        u32 d1;
        i32 after;
    } cases[] = {{0, 0xFFFF, 0}, {0, 5, 5}, {3, 0, 0}, {3, 1, 4}, {3, 0xFFFF, 2}, {0, 0x10001, 1}};
    for (const auto& c : cases) {
        p1().sig_mask = c.before;
        m68k.d[1] = c.d1;
        EXPECT_EQ(call(0x57), RETURN_PC);
        EXPECT_EQ(p1().sig_mask, c.after) << c.before << " " << c.d1;
    }
    set_handler();
    os9_queue_signal(1, 2);
    p1().sig_mask = 1;
    m68k.d[1] = 0xFFFF;
    EXPECT_EQ(call(0x57), HANDLER);  // lowered to 0: delivered at once
}

// A count of ticks is 40000 instructions each (3 ticks = 120000), and 0 ticks is one instruction.
// 0x80000100 gives 4000000 for function 1, and 0x80000000 gives 1 for function 4. Only function 2
// keeps a period. The signal is d2's low word (0x10007 → 7). The deadline drops to the alarm when
// it comes before the sector at 53333. Ids keep counting because clearing the table does not reset
// them.
TEST_F(SyscallTest, AlarmTimes) {
    const struct {
        u32 function, d3;
        i64 interval;
    } cases[] = {{1, 0, 1}, {1, 0x80000100, 4000000}, {1, 100, 4000000}, {2, 3, 120000}, {4, 0x80000000, 1}};
    u32 id = 1;
    for (const auto& c : cases) {
        memset(os9_alarms, 0, sizeof os9_alarms);
        m68k.insn_count = 1000;
        m68k.insn_deadline = 53333;
        m68k.d[1] = c.function;
        m68k.d[2] = 0x10007;
        m68k.d[3] = c.d3;
        call(0x56);
        ASSERT_FALSE(failed());
        EXPECT_EQ(m68k.d[0], id++);
        EXPECT_EQ(os9_alarms[0].due, 1000 + c.interval) << c.d3;
        EXPECT_EQ(os9_alarms[0].period, c.function == 2 ? c.interval : 0) << c.d3;
        EXPECT_EQ(os9_alarms[0].signal, 7u);
        EXPECT_EQ(m68k.insn_deadline, std::min<i64>(53333, 1000 + c.interval)) << c.d3;
    }
}

TEST_F(SyscallTest, AlarmSlotsAndDeletion) {
    for (int i = 0; i < 16; i++) {
        m68k.d[1] = 1;
        m68k.d[3] = 10;
        call(0x56);
        ASSERT_FALSE(failed());
    }
    // Relabelling slot 3 as pid 2's frees nothing, so the 17th alarm still fails with E_MEMFUL.
    // Deletion by id 5 clears slot 4 only; id 0 clears every slot, pid 2's included.
    os9_alarms[3].pid = 2;
    m68k.d[1] = 1;
    call(0x56);
    EXPECT_EQ(error(), E_MEMFUL);
    m68k.d[0] = 5;
    m68k.d[1] = 0;
    call(0x56);
    EXPECT_FALSE(failed());
    EXPECT_EQ(os9_alarms[4].active, 0);
    EXPECT_EQ(os9_alarms[3].active, 1);
    m68k.d[0] = 0;
    call(0x56);
    for (const auto& a : os9_alarms) EXPECT_EQ(a.active, 0);
    m68k.d[0] = 99;  // nothing matches: still success
    call(0x56);
    EXPECT_FALSE(failed());
}

TEST_F(SyscallTest, SetSysReadsTicksAndIgnoresWrites) {
    // The clock is 321 ticks and 5 instructions. With d1's high bit set, code 0x0E answers 100 and
    // 0x10 answers the tick count 321; only d0's low word is read (0x10000E acts as 0x0E). Without
    // the high bit, d2 keeps 0x42.
    m68k.insn_count = 40000 * 321 + 5;
    const struct {
        u32 d0, d1, d2;
    } cases[] = {{0x0E, 0x80000004, 100}, {0x10, 0x80000004, 321}, {0x10000E, 0x80000000, 100}, {0x0E, 4, 0x42}};
    for (const auto& c : cases) {
        m68k.d[0] = c.d0, m68k.d[1] = c.d1, m68k.d[2] = 0x42;
        call(0x27);
        EXPECT_FALSE(failed());
        EXPECT_EQ(m68k.d[2], c.d2) << c.d0;
    }
}

// The time zone is checked as UTC. Clock 0 is 1 January 1996, 00:00:00. 3661 seconds and 7 ticks
// give 01:01:01, with d3 = 3661 × 100 + 7 = 366107, and the 39999 leftover instructions are
// dropped. 60 days (31 + 29 in the leap year) give 1 March.
TEST_F(SyscallTest, HeadlessTimeFromTheClock) {
    ASSERT_STREQ(getenv("TZ"), "UTC");
    const struct {
        i64 clock;
        u32 d0, d1, d2, d3;
    } cases[] = {
        {0, 0, 1996 << 16 | 1 << 8 | 1, 0x00640000, 0},
        {4000000ll * 3661 + 40000 * 7 + 39999, 1 << 16 | 1 << 8 | 1, 1996 << 16 | 1 << 8 | 1, 0x00640007, 366107},
        {4000000ll * 86400 * 60, 0, 1996 << 16 | 3 << 8 | 1, 0x00640000, 8640000 * 60},
    };
    for (const auto& c : cases) {
        m68k.insn_count = c.clock;
        call(0x15);
        EXPECT_EQ(m68k.d[0], c.d0) << c.clock;
        EXPECT_EQ(m68k.d[1], c.d1) << c.clock;
        EXPECT_EQ(m68k.d[2], c.d2) << c.clock;
        EXPECT_EQ(m68k.d[3], c.d3) << c.clock;
    }
}

TEST_F(SyscallTest, MemoryRequests) {
    m68k.d[0] = 0xFFFFFFFF;
    call(0x28);
    ASSERT_FALSE(failed());
    EXPECT_EQ(m68k.d[0], 0x40000u);
    EXPECT_EQ(m68k.a[2], OS9_HEAP_START);
    log_level = 2;
    // Sizes are rounded up to 16 bytes, so 17 becomes 32.
    m68k.d[0] = 17;
    m68k.d[1] = 3;
    call(0x5C);
    EXPECT_EQ(m68k.d[0], 32u);
    EXPECT_EQ(log_count("F$SRqCMem 11 type 3 -> 180000"), 1);
    for (u32 size : {0xFFFFFFF8u, OS9_HEAP_SIZE}) {
        m68k.d[0] = size;
        m68k.a[2] = 0x1234;
        call(0x28);
        // A failed request leaves a2 as it was.
        EXPECT_EQ(error(), E_MEMFUL);
        EXPECT_EQ(m68k.a[2], 0x1234u);
    }
    m68k.a[2] = OS9_HEAP_START;
    m68k.d[0] = 0x40000;
    call(0x29);
    EXPECT_FALSE(failed());
    // Returning an address never handed out is ignored without an error. The earlier return of the
    // heap-start block lets the next request get that address again.
    m68k.a[2] = 0x10;  // never handed out: ignored, no error
    call(0x29);
    EXPECT_FALSE(failed());
    m68k.d[0] = 0x100;
    call(0x28);
    EXPECT_EQ(m68k.a[2], OS9_HEAP_START);
}

}  // namespace

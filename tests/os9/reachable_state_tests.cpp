// States the kernel reaches through the game's own calls, however unusual:
// each case makes the calls, captures the "CPU " and "OS9 " chunks, loads
// them into a reset kernel and must get the same bytes back. Heap returns
// of odd pieces (odd sizes, odd addresses, pieces at block ends, whole
// blocks, returns that merge with their neighbours, an odd piece handed
// out again), a forked child that arms an alarm and a handler, signals
// its parent and dies, the pid count wrapping, alarms far behind the clock,
// odd signal masks, and paths that outlive their NVR file.
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "os9/os9_internal.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/os9/fake_drivers.h"
#include "tests/os9/os9_test_support.h"
#include "tests/state/chunk_bytes.h"

namespace {

constexpr u32 NAME = 0x2000;
constexpr u32 TEXT = 0x2100;
// The clock between fields, with the scheduler caught up as at the end of
// a field, where states are captured.
constexpr i64 FIELD_END_CLOCK = 100000;

using block_list = std::vector<std::pair<u32, u32>>;

block_list free_blocks() {
    block_list blocks;
    for (const os9_free_block* b = os9_free_list; b; b = b->next) blocks.push_back({b->start, b->size});
    return blocks;
}

void sync_machine(state_stream* s) {
    cpu_sync_state(s);
    os9_sync_state(s);
}

std::vector<u8> capture() { return chunk_save(sync_machine); }
i32 load(std::vector<u8> bytes) { return chunk_load(std::move(bytes), sync_machine); }

// The calls of one case, made on the fixture.
class ReachableStateTest;
struct reachable_case {
    const char* description;
    void (*calls)(ReachableStateTest& t);
};
void PrintTo(const reachable_case& c, std::ostream* os) { *os << c.description; }

class ReachableStateTest : public os9_test, public ::testing::WithParamInterface<reachable_case> {
public:
    // For the cases' calls.
    using os9_test::call;
    using os9_test::failed;
    using os9_test::put_text;

    void SetUp() override {
        os9_test::SetUp();
        fake_drivers_reset();
        init_timed_events();
        m68k.insn_count = FIELD_END_CLOCK;
        run_timed_events();
    }

    // F$SRqMem: the granted address, checked.
    u32 request(u32 size) {
        m68k.d[0] = size;
        call(0x28);
        EXPECT_FALSE(failed()) << "F$SRqMem " << size;
        return m68k.a[2];
    }
    // F$SRtMem, which never fails.
    void give_back(u32 address, u32 size) {
        m68k.d[0] = size;
        m68k.a[2] = address;
        call(0x29);
        EXPECT_FALSE(failed());
    }
    u32 call_with_name(u32 code, const std::string& name) {
        m68k.a[0] = put_text(NAME, name);
        return call(code);
    }
    int open(const std::string& name, bool create) {
        m68k.d[0] = 3;
        call_with_name(create ? 0x83 : 0x84, name);
        EXPECT_FALSE(failed()) << name;
        return (int)m68k.d[0];
    }
    // F$Fork of the module "kid" of this code, without parameters or extra
    // memory.
    void fork(const std::vector<u8>& code) {
        if (!os9_module_find("kid")) {
            mkmodule_layout kid;
            kid.name = "kid";
            kid.code = code;
            open_disc({{"kid", mkmodule_build(kid)}});
        }
        m68k.d[1] = m68k.d[2] = m68k.d[3] = 0;
        call_with_name(0x03, "kid");
        ASSERT_FALSE(failed());
    }
    // The same, then F$Wait, which runs the child to its end.
    void fork_and_wait(const std::vector<u8>& code) {
        fork(code);
        call(0x04);
        ASSERT_FALSE(failed());
    }
    // The end of a field: the clock moves on by one field and the
    // scheduler runs, firing what is due.
    void next_field() {
        m68k.insn_count = field_due;
        run_timed_events();
    }
};

// moveq #7,d1; F$Exit.
const std::vector<u8> exits_at_once = {0x72, 0x07, 0x4E, 0x40, 0x00, 0x06};

// The child sets its intercept handler, a cyclic alarm of one tick with
// signal 30 and sends signal 40 to process 1; then it ends with status 7.
const std::vector<u8> arms_signals_and_dies = {
    0x41, 0xFA, 0x00, 0x1E,  // lea handler(pc),a0 (offset 32)
    0x4E, 0x40, 0x00, 0x09,  // F$Icpt
    0x72, 0x02,              // moveq #2,d1: cyclic
    0x74, 0x1E,              // moveq #30,d2
    0x76, 0x01,              // moveq #1,d3: one tick
    0x4E, 0x40, 0x00, 0x56,  // F$Alarm
    0x70, 0x01,              // moveq #1,d0
    0x72, 0x28,              // moveq #40,d1
    0x4E, 0x40, 0x00, 0x08,  // F$Send
    0x72, 0x07,              // moveq #7,d1
    0x4E, 0x40, 0x00, 0x06,  // F$Exit
    0x4E, 0x40, 0x00, 0x1E,  // handler: F$RTE
};

TEST_P(ReachableStateTest, LoadsAndGivesTheSameBytes) {
    GetParam().calls(*this);
    if (HasFatalFailure()) return;
    const block_list blocks = free_blocks();
    const std::vector<u8> bytes = capture();
    os9_reset();
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(free_blocks(), blocks);
    EXPECT_EQ(capture(), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReachableStateTest,
    ::testing::Values(
        // ---- the heap: whatever the game returns, the list holds it ----
        reachable_case{"a piece returned inside a block at an odd address",
                       [](ReachableStateTest& t) {
                           const u32 a = t.request(0x2000);
                           t.give_back(a + 0x101, 0x20);
                           EXPECT_EQ(free_blocks().front(), std::make_pair(a + 0x101, 0x20u));
                       }},
        reachable_case{"odd sizes at odd addresses",
                       [](ReachableStateTest& t) {
                           const u32 a = t.request(0x2000);
                           t.give_back(a + 0x333, 0x13);  // 32 bytes
                           t.give_back(a + 0x555, 7);     // 16 bytes
                           t.give_back(a + 0x1001, 1);
                           t.give_back(a + 0x1802, 0x31);  // 64 bytes
                           EXPECT_EQ(free_blocks().size(), 5u);
                       }},
        reachable_case{"pieces at block ends",
                       [](ReachableStateTest& t) {
                           const u32 a = t.request(0x2000), b = t.request(0x400), c = t.request(0x400);
                           t.request(0x100);  // keeps c off the heap's free end
                           t.give_back(a + 0x2000 - 0x20, 0x20);  // ends where a ends
                           t.give_back(b + 0x3F9, 3);  // runs 9 bytes into c
                           t.give_back(c + 0x3FF, 1);  // the last byte of c and 15 after it
                           EXPECT_EQ(free_blocks().size(), 4u);
                       }},
        reachable_case{"whole blocks, and a whole block over its own returned piece",
                       [](ReachableStateTest& t) {
                           const u32 a = t.request(0x2000), b = t.request(0x400);
                           t.request(0x100);
                           t.give_back(a + 0x101, 0x20);
                           t.give_back(a, 0x2000);  // overlaps the piece: ignored
                           t.give_back(b, 0x400);
                           EXPECT_EQ(free_blocks().size(), 3u);
                       }},
        reachable_case{"returns that merge with the odd neighbours on both sides",
                       [](ReachableStateTest& t) {
                           const u32 a = t.request(0x2000);
                           t.give_back(a + 0x101, 0x20);
                           t.give_back(a + 0x121, 0x30);  // after it
                           t.give_back(a + 0xF1, 0x10);   // before it
                           t.give_back(a + 0x181, 0x10);  // a gap of 0x20 left
                           t.give_back(a + 0x151, 0x30);  // fills the gap
                           EXPECT_EQ(free_blocks().front(), std::make_pair(a + 0xF1, 0xA0u));
                       }},
        reachable_case{"an odd piece handed out again, zero-filled",
                       [](ReachableStateTest& t) {
                           const u32 a = t.request(0x2000);
                           memset(m68k_memory + a, 0xEE, 0x2000);
                           t.give_back(a + 0x101, 0x20);
                           EXPECT_EQ(t.request(0x10), a + 0x101);  // first fit
                           EXPECT_EQ(m68k_memory[a + 0x101], 0);
                           EXPECT_EQ(m68k_memory[a + 0x111], 0xEE);
                           EXPECT_EQ(free_blocks().front(), std::make_pair(a + 0x111, 0x10u));
                       }},
        reachable_case{"a process made in an odd piece",
                       [](ReachableStateTest& t) {
                           const u32 a = t.request(0x4000);
                           t.give_back(a + 0x7, 0x3000);
                           t.fork_and_wait(exits_at_once);  // the child's memory lies at a + 7
                       }},
        // ---- processes and signals ----
        reachable_case{"a forked child that arms an alarm and a handler, signals its parent and dies",
                       [](ReachableStateTest& t) {
                           t.fork_and_wait(arms_signals_and_dies);
                           EXPECT_EQ(os9_processes[0].sig_count, 1);
                           EXPECT_EQ(os9_alarms[0].active, 0);  // its alarm went with it
                           EXPECT_EQ(os9_next_alarm_id, 2u);
                           for (int i = 0; i < 3; i++) t.next_field();
                       }},
        reachable_case{"a child forked again after the first one died, waiting",
                       [](ReachableStateTest& t) {
                           t.fork_and_wait(arms_signals_and_dies);
                           t.fork(arms_signals_and_dies);
                           EXPECT_EQ(os9_child.state, 1);
                       }},
        reachable_case{"the pid count wrapping",
                       [](ReachableStateTest& t) {
                           os9_next_pid = 0xFFFFFFFF;  // after 2^32 - 3 forks and waits
                           t.fork_and_wait(exits_at_once);
                           EXPECT_EQ(os9_next_pid, 2u);
                           t.fork(exits_at_once);
                           EXPECT_EQ(os9_child.pid, 2u);
                       }},
        reachable_case{"signal masks set to any level",
                       [](ReachableStateTest& t) {
                           m68k.d[1] = 0xFFFE;
                           t.call(0x57);
                           m68k.d[1] = 1;
                           t.call(0x57);
                           EXPECT_EQ(os9_processes[0].sig_mask, 0xFFFF);
                       }},
        // ---- alarms ----
        reachable_case{"a cyclic alarm of one instruction far behind the clock",
                       [](ReachableStateTest& t) {
                           m68k.d[1] = 2;
                           m68k.d[3] = 0;  // 0 ticks: one instruction
                           t.call(0x56);
                           for (int i = 0; i < 20; i++) t.next_field();
                           EXPECT_LT(os9_alarms[0].due, m68k.insn_count - 1000000);
                       }},
        reachable_case{"alarms of the longest intervals, cyclic and one-shot",
                       [](ReachableStateTest& t) {
                           for (u32 function : {1u, 2u}) {
                               for (u32 d3 : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
                                   m68k.d[1] = function;
                                   m68k.d[3] = d3;
                                   t.call(0x56);
                               }
                           }
                           t.next_field();
                       }},
        // ---- paths and NVR files ----
        reachable_case{"paths that outlive their deleted NVR file, and its slot taken by another",
                       [](ReachableStateTest& t) {
                           const int path = t.open("/nvr/gone", true);
                           m68k.d[0] = (u32)path;
                           t.call(0x82);  // I$Dup
                           t.call_with_name(0x87, "/nvr/gone");
                           t.open("/nvr/later", true);
                       }},
        reachable_case{"an NVR file grown to the largest size by a seek past its end",
                       [](ReachableStateTest& t) {
                           const int path = t.open("/nvr/big", true);
                           m68k.d[0] = (u32)path;
                           m68k.d[1] = NVR_MAX_FILE_SIZE - 1;
                           t.call(0x88);
                           t.put_text(TEXT, "x");
                           m68k.d[0] = (u32)path;
                           m68k.d[1] = 1;
                           m68k.a[0] = TEXT;
                           t.call(0x8A);
                           EXPECT_FALSE(t.failed());
                       }},
        reachable_case{"every path slot taken, duplicates of a free slot and of the console",
                       [](ReachableStateTest& t) {
                           for (u32 source : {0u, 20u}) {
                               m68k.d[0] = source;
                               t.call(0x82);
                           }
                           for (int i = 0; i < 28; i++) t.open("/nil", false);
                       }}),
    [](const auto& info) { return param_name(info.param.description); });

}  // namespace

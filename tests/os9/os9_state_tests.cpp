// The "OS9 " save-state chunk: its layout and length, a round trip of a busy
// kernel, the current-process index, damaged and cut states, the NVR host
// files after a full load, the sorted boot listing of NVR host files (one per name), and
// F$Exit of process 1 while running ahead.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/platform.h"
#include "os9/os9_internal.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/os9/fake_drivers.h"
#include "tests/os9/os9_test_support.h"
#include "tests/state/chunk_bytes.h"

namespace {

// Tests that the kernel's save-state chunk lays its fields out at fixed little-endian offsets,
// sizes itself from the free blocks and NVR files, and round-trips a busy kernel byte for byte.
// Damaged, cut or out-of-range states must fail the load and leave the kernel reset, while values
// just inside the limits load unchanged. Each test builds kernel state through system calls or by
// setting globals, captures it with capture(), and reloads it with load(). Other tests check the
// NVR host files in the saves folder after a full load, at boot, and while running ahead, and an
// F$Exit of process 1 during run-ahead. NAME and TEXT are guest addresses where helpers place
// strings; CODE is where the exit test places its program.
constexpr u32 NAME = 0x2000;
constexpr u32 TEXT = 0x2100;
constexpr u32 CODE = 0x3000;
// The clock that busy_kernel sets before catching up the timed events; it lies between fields,
// which gives the field and sector dues of 133332 and 106666 that the layout test expects.
constexpr i64 BUSY_CLOCK = 100000;
// The longest interval F$Alarm can set: 0xFFFFFFFF ticks.
constexpr i64 ALARM_LONGEST = (i64)0xFFFFFFFF * OS9_INSNS_PER_TICK;

using block_list = std::vector<std::pair<u32, u32>>;

// Walks the kernel's free list from its head and returns it as (start, size) pairs in list order,
// so a test can compare lists before and after a load.
block_list free_blocks() {
    block_list blocks;
    for (const os9_free_block* b = os9_free_list; b; b = b->next) blocks.push_back({b->start, b->size});
    return blocks;
}

// Rebuilds the free list from the given pairs in the given order, without checking them, so
// damaged-state tests can give the chunk lists that are out of range, unordered or overlapping.
// Keeping a pointer to the last link appends each node while keeping the order.
void set_free_list(const block_list& blocks) {
    os9_heap_clear();
    os9_free_block** tail = &os9_free_list;
    for (const auto& [start, size] : blocks) {
        *tail = os9_heap_node(start, size);
        tail = &(*tail)->next;
    }
}

// capture and load both pass os9_sync_state, so the bytes hold the kernel alone; load returns 0 on
// success and 1 on a rejected chunk, and full is passed through to chunk_load.
std::vector<u8> capture() { return chunk_save(os9_sync_state); }
i32 load(std::vector<u8> bytes, int full = 0) { return chunk_load(std::move(bytes), os9_sync_state, full); }

// Reads size bytes at offset as a little-endian unsigned number; bytes.at throws on a read past
// the end, so a wrong offset fails the test instead of reading stray memory.
u64 get(const std::vector<u8>& bytes, size_t offset, size_t size) {
    u64 value = 0;
    for (size_t i = 0; i < size; i++) value |= (u64)bytes.at(offset + i) << (8 * i);
    return value;
}

// Where the fields lie in a chunk with n free blocks.
struct chunk_layout {
    // The number of free blocks; every later offset shifts by 8 bytes per block, after the 4-byte
    // count at offset 0.
    size_t n;
    size_t high_water() const { return 4 + 8 * n; }
    size_t processes() const { return high_water() + 4; }
    // 5824 bytes of process records: the child's record starts 1456 bytes after process 1's, and
    // index 4 is rejected, so there are four 1456-byte records.
    size_t current() const { return processes() + 5824; }
    size_t alarms() const { return current() + 4; }
    // 512 bytes of alarms: the second alarm starts 32 bytes after the first.
    size_t next_alarm_id() const { return alarms() + 512; }
    size_t field_due() const { return next_alarm_id() + 4; }
    size_t sector_due() const { return field_due() + 8; }
    size_t field_period() const { return sector_due() + 8; }
    size_t sector_period() const { return field_period() + 8; }
    size_t modules() const { return sector_period() + 8; }
    // 704 bytes of module records, each with a 32-byte name followed by its address, and a module
    // count of 17 is rejected.
    size_t module_count() const { return modules() + 704; }
    size_t next_pid() const { return module_count() + 4; }
    size_t child_state() const { return next_pid() + 4; }
    size_t child_pid() const { return child_state() + 4; }
    size_t child_module() const { return child_pid() + 4; }
    size_t child_exit_status() const { return child_module() + 4; }
    size_t child_regs() const { return child_exit_status() + 4; }
    // 104 bytes hold the forked child's start registers; its start address is at offset 64 within
    // them.
    size_t paths() const { return child_regs() + 104; }
    // Paths take 32 records of 144 bytes each, 4608 bytes in all; the fixed part ends here at
    // 11824 bytes with no free block, and the variable NVR slots follow.
    size_t nvr() const { return paths() + 4608; }
};

// The offsets of the length words of the NVR slots in use, in slot order.
std::vector<size_t> nvr_length_offsets(const std::vector<u8>& bytes, const chunk_layout& layout) {
    std::vector<size_t> offsets;
    // An unused slot is one 4-byte in-use word; a used one adds a 64-byte name, a 4-byte length
    // and that many data bytes, so the walk must read each length to find the next slot.
    size_t at = layout.nvr();
    for (int i = 0; i < NVR_MAX_FILES; i++) {
        u32 in_use = (u32)get(bytes, at, 4);
        at += 4;
        if (!in_use) continue;
        // The length word follows the in-use word and the 64-byte name.
        offsets.push_back(at + 64);
        // Skips the name, the length word and the data; for the boot csd slot, 64 + 4 + 144 gives
        // the 216 bytes counted in the length cases.
        at += 64 + 4 + get(bytes, at + 64, 4);
    }
    return offsets;
}

// Counts the NVR slots in use; a failed load must bring this to 0.
int files_in_use() {
    int n = 0;
    for (const auto& f : nvr_files) n += f.in_use != 0;
    return n;
}

// Copies an NVR file's data as a string, giving "" when the size is 0 so that a null data pointer
// is never read.
std::string contents(const nvr_file& f) { return f.size ? std::string((const char*)f.data, f.size) : ""; }

class Os9StateTest : public os9_test {
protected:
    // The fake drivers and the timed events are reset so that each test starts from the same CD
    // results and the same field and sector schedule.
    void SetUp() override {
        os9_test::SetUp();
        fake_drivers_reset();
        init_timed_events();
    }

    os9_process& p1() { return os9_processes[0]; }
    // Places the name at NAME and points A0 at it before making the call, as the calls that take a
    // name expect.
    u32 call_with_name(u32 code, const std::string& name) {
        m68k.a[0] = put_text(NAME, name);
        return call(code);
    }
    // D0 gets 3 as the mode; the call is 0x83 when create is set, else 0x84. The path number comes
    // back in D0.
    int open(const std::string& name, bool create = false) {
        m68k.d[0] = 3;
        // A failed open is reported with the name but does not stop the test; the returned D0 is
        // then whatever the failed call left there.
        call_with_name(create ? 0x83 : 0x84, name);
        EXPECT_FALSE(failed()) << name;
        return (int)m68k.d[0];
    }
    // Copies the bytes to TEXT and makes call 0x8A with the path in D0, the buffer in A0 and the
    // count in D1.
    void write(int path, const std::string& bytes) {
        put_text(TEXT, bytes);
        m68k.d[0] = (u32)path;
        m68k.a[0] = TEXT;
        m68k.d[1] = (u32)bytes.size();
        call(0x8A);
        EXPECT_FALSE(failed());
    }
    // Makes an NVR file straight through the NVR functions instead of a system call, then writes
    // its host file, so the saves folder holds a copy of the data.
    void put_nvr(const char* name, const std::string& bytes) {
        int index = nvr_create(name);
        ASSERT_GE(index, 0) << name;
        nvr_write_bytes(index, 0, reinterpret_cast<const u8*>(bytes.data()), (u32)bytes.size());
        nvr_write_host_file(index);
    }

    // A kernel with everything the chunk carries in use: a forked child
    // waiting in state 1, two more modules, several free blocks, signals,
    // contexts and alarms of process 1, paths of several kinds and three
    // NVR files.
    void busy_kernel() {
        // The child module's code sets D1 to 5 and then exits; the forked-child test reads that
        // status after the load.
        mkmodule_layout kid;
        kid.name = "kid";
        kid.code = {0x72, 0x05, 0x4E, 0x40, 0x00, 0x06};  // moveq #5,d1; F$Exit
        open_disc({{"kid", mkmodule_build(kid)}, {"lib", test_module("lib")}});
        // The clock between fields, the scheduler caught up as at the end
        // of a field.
        m68k.insn_count = BUSY_CLOCK;
        // Runs the timed events due by BUSY_CLOCK, so the field and sector dues move past the
        // clock as they would after a field.
        run_timed_events();

        m68k.d[1] = 0x40;  // extra memory
        // Call 0x03 with "kid" gives the forked child that the layout test finds with pid 2 and
        // state 1; call 0x01 with "lib" brings the module count to 2.
        call_with_name(0x03, "kid");
        ASSERT_FALSE(failed());
        call_with_name(0x01, "lib");
        ASSERT_FALSE(failed());

        // b stays allocated between a and c, so freeing a and c leaves two holes that cannot
        // merge; with the rest of the heap past the fourth block this gives at least three free
        // blocks.
        u32 a = os9_mem_alloc(0x100, nullptr), b = os9_mem_alloc(0x200, nullptr);
        u32 c = os9_mem_alloc(0x300, nullptr);
        os9_mem_alloc(0x40, nullptr);
        os9_mem_free(a, 0x100);
        os9_mem_free(c, 0x300);
        ASSERT_NE(b, 0u);
        ASSERT_GE(free_blocks().size(), 3u);

        p1().icpt_handler = 0x3000;
        p1().icpt_a6 = 0x8000;
        // Three signals are queued and one is delivered through the intercept handler: the signal
        // count falls to 2, the context depth becomes 1, and the context saves PC 0x1234 and D3
        // 0x33333333, which the layout test reads back.
        for (u32 signal : {7u, 8u, 9u}) os9_queue_signal(1, signal);
        m68k.pc = 0x1234;
        m68k.d[3] = 0x33333333;
        ASSERT_EQ(os9_deliver_signal(), 1);
        p1().wake_time = 500000;
        p1().resume_pc = 0x1010;

        // The first alarm is due 5 ticks after BUSY_CLOCK and gets id 1; the second gets id 2,
        // which leaves the next alarm id at 3. From the D3 value 0x80000010 the layout test
        // expects a period of 16 * 15625 instructions.
        m68k.d[1] = 1;  // one-shot
        m68k.d[2] = 20;
        m68k.d[3] = 5;
        call(0x56);
        m68k.d[1] = 2;  // cyclic
        m68k.d[2] = 21;
        m68k.d[3] = 0x80000010;
        call(0x56);
        ASSERT_FALSE(failed());

        // The opens give paths 3 to 6 in turn: the NVR file Save with "saved!" written (position
        // 6), the video device, the NVR device itself (NVR index -1) and a CD file.
        write(open("/nvr/Save", true), "saved!");
        open("/vid");
        open("/nvr");
        // The fake CD driver hands back 5 as the handle of the next open, which the layout test
        // finds in path 6.
        fake.cdfm_open_result = 5;
        open("intro.rtf");
        // Scores follows csd in slot 0 and Save in slot 1, so it takes slot 2; its data holds a
        // zero byte so that a copy stopping at a zero would show.
        put_nvr("Scores", std::string("\0\1\2", 3));
    }

    // Every file of the saves folder with its contents.
    std::map<std::string, std::string> saves_folder() {
        // A map sorted by name, so that two listings compare equal only when names and contents
        // all match; folders such as nvr_folder are left out.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(saves)) {
            if (!entry.is_regular_file()) continue;
            std::string name = entry.path().filename().string();
            files[name] = saves_file(name);
        }
        return files;
    }
};

TEST_F(Os9StateTest, LaysOutTheFieldsInTheirOrder) {
    busy_kernel();
    std::vector<u8> bytes = capture();
    block_list blocks = free_blocks();
    chunk_layout at{blocks.size()};
    // The chunk opens with the free-block count and then each block's start and size, in list
    // order.
    EXPECT_EQ(get(bytes, 0, 4), blocks.size());
    for (size_t i = 0; i < blocks.size(); i++) {
        EXPECT_EQ(get(bytes, 4 + 8 * i, 4), blocks[i].first) << "block " << i;
        EXPECT_EQ(get(bytes, 8 + 8 * i, 4), blocks[i].second) << "block " << i;
    }
    // The child record, the child's start registers and the first module record must all carry
    // kid's load address.
    const os9_module_entry* kid = os9_module_find("kid");
    ASSERT_NE(kid, nullptr);
    const struct {
        const char* field;
        size_t offset, size;
        u64 value;
    } fields[] = {
        {"ram_high_water", at.high_water(), 4, ram_high_water},
        {"process 1 in use", at.processes(), 4, 1},
        {"process 1 pid", at.processes() + 4, 4, 1},
        {"process 1 signal count", at.processes() + 264, 4, 2},
        {"process 1 context depth", at.processes() + 1432, 4, 1},
        {"process 1 saved D3", at.processes() + 280 + 12, 4, 0x33333333},
        {"process 1 wake time", at.processes() + 1440, 8, 500000},
        {"process 1 resume address", at.processes() + 1448, 4, 0x1010},
        {"child's record pid", at.processes() + 1456 + 4, 4, 2},
        {"current process index", at.current(), 4, 0},
        {"first alarm's id", at.alarms() + 8, 4, 1},
        {"first alarm's due", at.alarms() + 16, 8, (u64)(BUSY_CLOCK + 5 * OS9_INSNS_PER_TICK)},
        {"second alarm's period", at.alarms() + 32 + 24, 8, 16 * 15625},
        {"next alarm id", at.next_alarm_id(), 4, 3},
        {"field due", at.field_due(), 8, 133332},
        {"sector due", at.sector_due(), 8, 106666},
        {"field period", at.field_period(), 8, 66666},
        {"sector period", at.sector_period(), 8, 53333},
        {"first module's address", at.modules() + 32, 4, kid->addr},
        {"module count", at.module_count(), 4, 2},
        {"next pid", at.next_pid(), 4, 3},
        {"child state", at.child_state(), 4, 1},
        {"child pid", at.child_pid(), 4, 2},
        {"child module", at.child_module(), 4, kid->addr},
        {"child exit status", at.child_exit_status(), 4, 0},
        {"child's start address", at.child_regs() + 64, 4, kid->addr + MKMODULE_CODE_OFFSET},
        {"path 3 type", at.paths() + 3 * 144, 4, PATH_NVR},
        {"path 3 NVR index", at.paths() + 3 * 144 + 8, 4, 1},
        {"path 3 position", at.paths() + 3 * 144 + 12, 4, 6},
        {"path 6 CD handle", at.paths() + 6 * 144 + 4, 4, 5},
        {"path 5 NVR index (the device)", at.paths() + 5 * 144 + 8, 4, 0xFFFFFFFF},
        {"NVR slot 0 in use", at.nvr(), 4, 1},
        {"NVR slot 0 length", at.nvr() + 4 + 64, 4, 144},
    };
    // Each field is read at its offset in the layout and compared with the value busy_kernel set
    // up.
    for (const auto& f : fields) EXPECT_EQ(get(bytes, f.offset, f.size), f.value) << f.field;
    // The path record holds its name 16 bytes in, after type, handle, NVR index and position,
    // ended by a zero byte.
    EXPECT_EQ(std::string((const char*)&bytes[at.paths() + 3 * 144 + 16]), "/nvr/Save");
    // NVR slot 0 is the csd file present at boot; its name follows its in-use word.
    EXPECT_EQ(std::string((const char*)&bytes[at.nvr() + 4]), "csd");
}

// The setup runs on the freshly set-up kernel and the length is the expected size of the whole
// chunk.
struct length_case {
    const char* description;
    void (*setup)();
    size_t length;
};
// gtest prints a case by its description instead of dumping the struct's bytes.
void PrintTo(const length_case& c, std::ostream* os) { *os << c.description; }

class PayloadLengthTest : public Os9StateTest, public ::testing::WithParamInterface<length_case> {};

// The chunk size depends only on the free blocks and the NVR files: 8 bytes per block and a
// variable length per used slot.
TEST_P(PayloadLengthTest, FollowsTheFreeBlocksAndNvrFiles) {
    GetParam().setup();
    EXPECT_EQ(capture().size(), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadLengthTest,
    ::testing::Values(
        // 11,824 + 8 x 1 + 144-byte csd (216) + 31 free slots x 4.
        length_case{"boot with csd alone", [] {}, 11824 + 8 + 340},
        length_case{"three free blocks, a 5-byte and an empty file",
                    [] {
                        // Freeing the first and third of four 16-byte allocations leaves two holes
                        // plus the heap's remaining tail, three blocks; "b" stays empty and adds
                        // only its in-use word, name and length.
                        u32 x = os9_mem_alloc(16, nullptr);
                        os9_mem_alloc(16, nullptr);
                        u32 z = os9_mem_alloc(16, nullptr);
                        os9_mem_alloc(16, nullptr);
                        os9_mem_free(x, 16);
                        os9_mem_free(z, 16);
                        int a = nvr_create("a");
                        nvr_write_bytes(a, 0, reinterpret_cast<const u8*>("12345"), 5);
                        nvr_create("b");
                    },
                    11824 + 8 * 3 + 216 + (4 + 64 + 4 + 5) + (4 + 64 + 4) + 29 * 4},
        length_case{"no free block", [] { set_free_list({}); }, 11824 + 340}),
    [](const auto& info) { return param_name(info.param.description); });

// The bytes are compared after a reset and a load, and the free list, current process, alarm
// table, NVR data and child flag are each checked as well, so a field that is saved but not
// restored shows up here.
TEST_F(Os9StateTest, RoundTripOfABusyKernelGivesTheSameBytes) {
    busy_kernel();
    block_list blocks = free_blocks();
    os9_alarm alarms[OS9_MAX_ALARMS];
    memcpy(alarms, os9_alarms, sizeof alarms);
    std::vector<u8> bytes = capture();

    // The reset empties the kernel, so everything compared after the load has to come from the
    // bytes.
    os9_reset();
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(capture(), bytes);
    EXPECT_EQ(free_blocks(), blocks);
    EXPECT_EQ(os9_current_process, &os9_processes[0]);
    EXPECT_EQ(memcmp(os9_alarms, alarms, sizeof alarms), 0);
    // The lookups use other capitals than the files were made with, which nvr_find matches.
    EXPECT_EQ(contents(nvr_files[nvr_find("save")]), "saved!");
    EXPECT_EQ(contents(nvr_files[nvr_find("SCORES")]), std::string("\0\1\2", 3));
    EXPECT_EQ(os9_child.exited, 0);

    // Loading over a kernel that holds other things gives the same bytes.
    put_nvr("other", "x");
    // The extra NVR file and allocation must be dropped by the load, since the bytes captured
    // afterwards must equal the saved ones.
    os9_mem_alloc(0x1000, nullptr);
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(capture(), bytes);
}

// After a reset the child's start state exists only in the chunk, so the child can only run from
// its start if the load restores the start registers.
TEST_F(Os9StateTest, ForkedChildWaitingLoadsWithItsStartState) {
    busy_kernel();
    std::vector<u8> bytes = capture();
    os9_reset();  // the child's start state is gone
    ASSERT_EQ(load(bytes), 0);
    // Call 0x04 returns to RETURN_PC with the child's pid 2 in D0 and its exit status 5 in D1, the
    // value its code sets before exiting.
    EXPECT_EQ(call(0x04), RETURN_PC);
    ASSERT_FALSE(failed());
    EXPECT_EQ(m68k.d[0], 2u);
    EXPECT_EQ(m68k.d[1], 5u);  // the child ran from its start
    EXPECT_EQ(log_count("child pid 2 exited (5)"), 1);
}

// Process 1's slot, the one every state of the machine names; any other
// index fails the load (the damaged states below).
TEST_F(Os9StateTest, CurrentProcessIndexNamesProcessOnesSlot) {
    // The index is written as 0 and the live pointer is moved to slot 2, so the check after the
    // load shows that the pointer comes from the chunk.
    busy_kernel();
    std::vector<u8> bytes = capture();
    chunk_layout at{free_blocks().size()};
    chunk_put_word(bytes, at.current(), 0);
    os9_current_process = &os9_processes[2];
    EXPECT_EQ(load(bytes), 0);
    EXPECT_EQ(os9_current_process, &os9_processes[0]);
}

// ---- damaged states ----

struct state_case {
    // change edits the busy kernel before the capture, so the chunk carries the bad value; patch,
    // when set, edits the captured bytes for what the kernel itself cannot hold.
    const char* description;
    void (*change)();  // on the busy kernel before the capture
    void (*patch)(std::vector<u8>& bytes, const chunk_layout& at);  // or null
};
void PrintTo(const state_case& c, std::ostream* os) { *os << c.description; }

// A change for cases that only patch the captured bytes.
void no_change() {}

class DamagedStateTest : public Os9StateTest, public ::testing::WithParamInterface<state_case> {};

// A rejected load must leave the kernel as after a reset: no current process, one free block
// covering the whole heap, no modules, no child and no NVR files.
TEST_P(DamagedStateTest, FailsTheLoadAndLeavesTheKernelReset) {
    busy_kernel();
    GetParam().change();
    chunk_layout at{free_blocks().size()};
    std::vector<u8> bytes = capture();
    if (GetParam().patch) GetParam().patch(bytes, at);
    // chunk_load reports the rejection as 1.
    EXPECT_EQ(load(bytes), 1);
    EXPECT_EQ(os9_current_process, nullptr);
    EXPECT_EQ(free_blocks(), (block_list{{OS9_HEAP_START, OS9_HEAP_SIZE}}));
    EXPECT_EQ(os9_module_count, 0);
    EXPECT_EQ(os9_child.state, 0);
    EXPECT_EQ(files_in_use(), 0);
}

// Shorthands for the first alarm slot and for the Scores file that busy_kernel creates, used by
// the cases below.
os9_alarm& alarm0() { return os9_alarms[0]; }
nvr_file& scores() { return nvr_files[nvr_find("scores")]; }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStateTest,
    ::testing::Values(
        // the heap
        state_case{"high-water mark below the heap", [] { ram_high_water = OS9_HEAP_START - 16; }, nullptr},
        state_case{"high-water mark past the heap", [] { ram_high_water = OS9_HEAP_END + 16; }, nullptr},
        state_case{"free block below the heap", [] { set_free_list({{OS9_HEAP_START - 16, 32}}); }, nullptr},
        state_case{"free block past the heap's end", [] { set_free_list({{OS9_HEAP_END - 16, 32}}); }, nullptr},
        state_case{"free block wrapping past 2^32", [] { set_free_list({{0xFFFFFFF0, 0x20}}); }, nullptr},
        state_case{"free block size off the grid", [] { set_free_list({{OS9_HEAP_START, 24}}); }, nullptr},
        state_case{"empty free block", [] { set_free_list({{OS9_HEAP_START, 0}}); }, nullptr},
        state_case{"free blocks out of order", [] { set_free_list({{0x200000, 16}, {0x180000, 16}}); }, nullptr},
        state_case{"free blocks overlapping", [] { set_free_list({{0x180000, 32}, {0x180010, 32}}); }, nullptr},
        state_case{"free-block count beyond the chunk", no_change,
                   [](std::vector<u8>& b, const chunk_layout&) { chunk_put_word(b, 0, 900000); }},
        state_case{"free-block count 2^32 - 1", no_change,
                   [](std::vector<u8>& b, const chunk_layout&) { chunk_put_word(b, 0, 0xFFFFFFFF); }},
        // the clock and the schedule
        state_case{"clock before 0",
                   [] {
                       // The dues are put near the clock so that only the clock itself is out of
                       // range.
                       m68k.insn_count = -10;
                       field_due = sector_due = 10;
                   },
                   nullptr},
        state_case{"clock beyond 2^62",
                   [] {
                       // The clock is one past 2^62, and both dues are one instruction after it;
                       // the sound case at exactly 2^62 loads.
                       m68k.insn_count = ((i64)1 << 62) + 1;
                       field_due = sector_due = m68k.insn_count + 1;
                   },
                   nullptr},
        state_case{"field period 0", [] { field_period = 0; }, nullptr},
        state_case{"sector period -1", [] { sector_period = -1; }, nullptr},
        state_case{"field period above a second", [] { field_period = OS9_INSNS_PER_SECOND + 1; }, nullptr},
        state_case{"field due two periods behind", [] { field_due = BUSY_CLOCK - 2 * 66666; }, nullptr},
        state_case{"sector due two periods ahead", [] { sector_due = BUSY_CLOCK + 2 * 53333; }, nullptr},
        state_case{"field due far in the past", [] { field_due = INT64_MIN; }, nullptr},
        // the deadline of the "CPU " chunk, which the idle step takes the clock to
        state_case{"deadline past a field period ahead",
                   [] { m68k.insn_deadline = m68k.insn_count + field_period + 1; }, nullptr},
        state_case{"deadline never", [] { m68k.insn_deadline = INT64_MAX; }, nullptr},
        // alarms
        state_case{"alarm active word 2", [] { alarm0().active = 2; }, nullptr},
        state_case{"alarm due past the longest interval", [] { alarm0().due = BUSY_CLOCK + ALARM_LONGEST + 1; },
                   nullptr},
        state_case{"alarm due before 0", [] { alarm0().due = -1; }, nullptr},
        state_case{"alarm period -1", [] { alarm0().period = -1; }, nullptr},
        state_case{"alarm period past the longest interval", [] { alarm0().period = ALARM_LONGEST + 1; }, nullptr},
        // processes
        state_case{"signal count 65", [] { os9_processes[0].sig_count = 65; }, nullptr},
        state_case{"signal count -1", [] { os9_processes[0].sig_count = -1; }, nullptr},
        state_case{"context depth 17", [] { os9_processes[0].context_depth = 17; }, nullptr},
        state_case{"context depth -1", [] { os9_processes[3].context_depth = -1; }, nullptr},
        state_case{"process in-use word 2", [] { os9_processes[2].in_use = 2; }, nullptr},
        // the current process
        state_case{"current-process index 4", no_change,
                   [](std::vector<u8>& b, const chunk_layout& at) { chunk_put_word(b, at.current(), 4); }},
        state_case{"current-process index 2^32 - 1", no_change,
                   [](std::vector<u8>& b, const chunk_layout& at) { chunk_put_word(b, at.current(), 0xFFFFFFFF); }},
        state_case{"current process in a free slot", no_change,
                   [](std::vector<u8>& b, const chunk_layout& at) { chunk_put_word(b, at.current(), 3); }},
        // The busy kernel's child is forked and waits in slot 1.
        state_case{"current process the waiting child", no_change,
                   [](std::vector<u8>& b, const chunk_layout& at) { chunk_put_word(b, at.current(), 1); }},
        state_case{"current process 1 in a free slot", [] { os9_processes[0].in_use = 0; }, nullptr},
        // modules
        state_case{"module count 17", [] { os9_module_count = 17; }, nullptr},
        state_case{"module count -1", [] { os9_module_count = -1; }, nullptr},
        state_case{"module name without its end", [] { memset(os9_modules[5].name, 'm', 32); }, nullptr},
        // the forked child
        state_case{"child state 2 (running)", [] { os9_child.state = 2; }, nullptr},
        state_case{"child state -1", [] { os9_child.state = -1; }, nullptr},
        state_case{"child forked without its process record", [] { os9_processes[1].in_use = 0; }, nullptr},
        state_case{"child forked under another pid than its record", [] { os9_child.pid = 5; }, nullptr},
        state_case{"child start flag byte 2", [] { os9_child.regs.ccr_z = 2; }, nullptr},
        state_case{"child start system byte beyond the mask", [] { os9_child.regs.sr_system = 0x08; }, nullptr},
        state_case{"next pid 1", [] { os9_next_pid = 1; }, nullptr},
        // paths
        state_case{"path type 11", [] { os9_paths[9].type = 11; }, nullptr},
        state_case{"CD path handle 16", [] { os9_paths[6].handle = 16; }, nullptr},
        state_case{"NVR path index 32", [] { os9_paths[3].nvr_index = 32; }, nullptr},
        state_case{"NVR path index -2", [] { os9_paths[5].nvr_index = -2; }, nullptr},
        state_case{"path name without its end", [] { memset(os9_paths[20].name, 'p', 128); }, nullptr},
        // NVR files
        state_case{"NVR in-use word 2",
                   [] {
                       // The slot also gets a name, so only its in-use word is out of range.
                       nvr_files[9].in_use = 2;
                       strcpy(nvr_files[9].name, "two");
                   },
                   nullptr},
        state_case{"NVR name without its end", [] { memset(scores().name, 'n', 64); }, nullptr},
        state_case{"NVR name empty", [] { memset(scores().name, 0, 64); }, nullptr},
        state_case{"NVR name with a byte after its end", [] { scores().name[40] = 'x'; }, nullptr},
        // Two files would share one host file: the game reads the first,
        // the host file ends with the last.
        state_case{"two NVR files of one name", [] { strcpy(nvr_files[nvr_create("spare")].name, "scores"); },
                   nullptr},
        state_case{"two NVR files of one name in other capitals",
                   [] { strcpy(nvr_files[nvr_create("spare")].name, "sCoReS"); }, nullptr},
        state_case{"NVR file past the largest size",
                   [] {
                       // Writing the last byte grows Scores to exactly NVR_MAX_FILE_SIZE; the
                       // buffer is then grown by one byte by hand, past what nvr_write_bytes is
                       // made to produce.
                       nvr_file& f = scores();
                       u8 byte = 1;
                       nvr_write_bytes(nvr_find("scores"), NVR_MAX_FILE_SIZE - 1, &byte, 1);
                       f.data = static_cast<u8*>(realloc(f.data, NVR_MAX_FILE_SIZE + 1));
                       f.data[NVR_MAX_FILE_SIZE] = 2;
                       f.size = f.capacity = NVR_MAX_FILE_SIZE + 1;
                   },
                   nullptr},
        state_case{"NVR length past the chunk's end", no_change,
                   [](std::vector<u8>& b, const chunk_layout& at) {
                       // The last used slot's length word is patched to the largest size, far more
                       // than the bytes left in the chunk.
                       chunk_put_word(b, nvr_length_offsets(b, at).back(), NVR_MAX_FILE_SIZE);
                   }}),
    [](const auto& info) { return param_name(info.param.description); });

// Values at the limits of the checks load, and load unchanged.
class SoundStateTest : public Os9StateTest, public ::testing::WithParamInterface<state_case> {};

// The kernel is reset before the load, so an equal capture afterwards shows that the value was
// restored, not left over.
TEST_P(SoundStateTest, LoadsAndGivesTheSameBytes) {
    busy_kernel();
    GetParam().change();
    std::vector<u8> bytes = capture();
    os9_reset();
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(capture(), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundStateTest,
    ::testing::Values(
        state_case{"high-water mark at the heap's end", [] { ram_high_water = OS9_HEAP_END; }, nullptr},
        state_case{"no free block", [] { set_free_list({}); }, nullptr},
        // F$SRtMem of a piece at an odd address inside a block puts it there.
        state_case{"free blocks starting off the granule grid",
                   [] { set_free_list({{OS9_HEAP_START + 8, 32}, {OS9_HEAP_START + 0x101, 16}, {0xEFFFEF, 16}}); },
                   nullptr},
        state_case{"adjacent free blocks and the whole heap's end",
                   [] { set_free_list({{OS9_HEAP_START, 16}, {OS9_HEAP_START + 16, 16}, {0xEFFFF0, 16}}); }, nullptr},
        state_case{"clock at 2^62",
                   [] {
                       // The clock is exactly 2^62, the field due one period ahead and the sector
                       // due at the clock itself.
                       m68k.insn_count = (i64)1 << 62;
                       field_due = m68k.insn_count + 66666;
                       sector_due = m68k.insn_count;
                   },
                   nullptr},
        state_case{"deadline a field period ahead", [] { m68k.insn_deadline = m68k.insn_count + field_period; },
                   nullptr},
        state_case{"deadline far behind the clock", [] { m68k.insn_deadline = INT64_MIN; }, nullptr},
        state_case{"dues one period either side of the clock",
                   [] {
                       // With the periods 66666 and 53333, these dues lie exactly one period
                       // before and after BUSY_CLOCK, while two periods fail in the damaged cases.
                       field_due = BUSY_CLOCK - 66666;
                       sector_due = BUSY_CLOCK + 53333;
                   },
                   nullptr},
        state_case{"periods of one instruction and one second",
                   [] {
                       // The sector due is moved to one instruction ahead so that it stays within
                       // the new one-instruction period.
                       sector_period = 1;
                       sector_due = BUSY_CLOCK + 1;
                       field_period = OS9_INSNS_PER_SECOND;
                   },
                   nullptr},
        state_case{"alarm at the longest interval, far behind the clock, inactive with any values",
                   [] {
                       os9_alarms[0].due = BUSY_CLOCK + ALARM_LONGEST;
                       os9_alarms[0].period = ALARM_LONGEST;
                       os9_alarms[1].due = 0;
                       // Slot 5 holds a zero first member and negative later members; the case
                       // expects a load that leaves them as they are.
                       os9_alarms[5] = {0, 9, 9, 9, -5, -7};
                   },
                   nullptr},
        state_case{"64 signals and 16 contexts",
                   [] {
                       os9_processes[0].sig_count = 64;
                       os9_processes[0].context_depth = 16;
                   },
                   nullptr},
        state_case{"16 modules with a 31-character name",
                   [] {
                       // The count is at its limit of 16, and the last record's name takes 31
                       // bytes, leaving room for its ending zero in 32.
                       os9_module_count = 16;
                       memset(os9_modules[15].name, 'm', 31);
                   },
                   nullptr},
        state_case{"no child, its old start state not looked at",
                   [] {
                       // With no child the start registers are not checked, so a flag byte of 7
                       // still loads.
                       os9_child.state = 0;
                       os9_child.regs.ccr_z = 7;
                   },
                   nullptr},
        state_case{"CD handle 15, NVR indices -1 and 31, a 127-character name",
                   [] {
                       os9_paths[6].handle = 15;
                       // Paths 10 and 11 are NVR paths at the index limits 31 and -1, and path
                       // 11's name of 127 bytes leaves room for its ending zero in 128.
                       os9_paths[10] = {PATH_NVR, 0, 31, 0, {}};
                       os9_paths[11] = {PATH_NVR, 0, -1, 0, {}};
                       memset(os9_paths[11].name, 'p', 127);
                   },
                   nullptr},
        state_case{"an NVR file of the largest size with a 63-character name",
                   [] {
                       // Writing the last byte makes the file exactly NVR_MAX_FILE_SIZE long, and
                       // its name takes 63 of the 64 name bytes.
                       int index = nvr_create(std::string(63, 'n').c_str());
                       u8 byte = 1;
                       nvr_write_bytes(index, NVR_MAX_FILE_SIZE - 1, &byte, 1);
                   },
                   nullptr},
        // Only ASCII letters are compared without their case; the names'
        // other bytes make distinct files.
        state_case{"NVR names that differ in the case of letters beyond ASCII, or by one character",
                   [] {
                       // Both names differ only in the case of bytes above ASCII; "scores2" and
                       // "score" differ from Scores by one character.
                       nvr_create("\xE9t\xE9");
                       nvr_create("\xC9t\xC9");
                       nvr_create("scores2");
                       nvr_create("score");
                   },
                   nullptr}),
    [](const auto& info) { return param_name(info.param.description); });

// A short kernel state with one freed block and one NVR file keeps the loop over every cut length
// quick.
TEST_F(Os9StateTest, EveryCutOfTheChunkFailsTheLoad) {
    u32 a = os9_mem_alloc(0x100, nullptr);
    os9_mem_alloc(0x100, nullptr);
    os9_mem_free(a, 0x100);
    put_nvr("save", "12345");
    std::vector<u8> bytes = capture();
    // Every length from 0 to one byte short must be rejected and leave no current process and no
    // NVR file, so a read past the end is caught at each field.
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        ASSERT_EQ(load(std::vector<u8>(bytes.begin(), bytes.begin() + (long)cut)), 1)
            << cut << " of " << bytes.size() << " bytes";
        ASSERT_EQ(os9_current_process, nullptr) << cut;
        ASSERT_EQ(files_in_use(), 0) << cut;
    }
    // The whole chunk still loads afterwards, so the failed loads left nothing behind that changes
    // the result.
    EXPECT_EQ(load(bytes), 0);
    EXPECT_EQ(capture(), bytes);
}

TEST_F(Os9StateTest, RecordsHoldNothingAfterTheirNames) {
    // Two modules in one file: the second's short name is registered after
    // the first's long one.
    open_disc({{"pair", mkmodule_concat({test_module("a_module_with_a_long_name_0123"), test_module("b")})}});
    ASSERT_NE(os9_module_load("pair"), nullptr);
    ASSERT_EQ(os9_module_count, 2);
    // The whole 32-byte name field is compared: "b" and then 31 zero bytes, none of the long name
    // registered before it.
    EXPECT_EQ(std::string(os9_modules[1].name, sizeof os9_modules[1].name), std::string("b") + std::string(31, '\0'));
}

// ---- NVR host files ----

TEST_F(Os9StateTest, LoadingTouchesNoHostFileAndTheReplacementFollowsTheState) {
    // The state holds Save as "v1"; afterwards Save becomes "v2" on disk and "later" is made, so
    // the folder differs from the state.
    put_nvr("Save", "v1");
    std::vector<u8> bytes = capture();
    put_nvr("Save", "v2");
    put_nvr("later", "made after the save");
    std::map<std::string, std::string> before = saves_folder();
    ASSERT_EQ(before.count("nvr_later"), 1u);

    // Both a full and a plain load must leave the saves folder untouched.
    for (int full : {1, 0}) {
        ASSERT_EQ(load(bytes, full), 0) << full;
        EXPECT_EQ(saves_folder(), before) << full;
    }
    // The load drops "later", which was made after the capture.
    EXPECT_EQ(nvr_find("later"), -1);

    // Only this call brings the saves folder in line with the loaded state.
    os9_nvr_replace_host_files();
    bool later = true;
    // The flag comes back false here, as nvr_later has been removed.
    saves_file("nvr_later", &later);
    EXPECT_FALSE(later);
    EXPECT_EQ(saves_file("nvr_save"), "v1");
    EXPECT_EQ(saves_file("nvr_csd"), contents(nvr_files[nvr_find("csd")]));
}

TEST_F(Os9StateTest, ReplacingHostFilesWritesEverySlotAndRemovesTheRest) {
    put_nvr("Save", "new");
    put_nvr("Scores", "high");
    // dir/x is an NVR file with no host file of its own, and the stray nvr_x is removed, not taken
    // as its copy.
    put_nvr("dir/x", "memory only");
    write_saves_file("nvr_save", "old");
    write_saves_file("nvr_Scores", "old capitals");  // loaded at boot as "Scores"
    write_saves_file("nvr_gone", "not in the state");
    // The stray files with the NVR prefix and no file in the machine should go, while "other" does
    // not carry the prefix.
    write_saves_file("nvr_x", "not the file dir/x");
    write_saves_file("other", "no NVR file");
    std::filesystem::create_directory(saves / "nvr_folder");

    // Host file names come out in small letters: "Scores" is written as nvr_scores and the older
    // nvr_Scores goes.
    os9_nvr_replace_host_files();
    EXPECT_EQ(saves_folder(), (std::map<std::string, std::string>{
                                  {"nvr_csd", contents(nvr_files[nvr_find("csd")])},
                                  {"nvr_save", "new"},
                                  {"nvr_scores", "high"},
                                  {"other", "no NVR file"},
                              }));
    // A folder with the NVR prefix is not a host file and stays.
    EXPECT_TRUE(std::filesystem::is_directory(saves / "nvr_folder"));
}

// The folder at tmp_nvr.bin makes every write fail; the old host files must survive, since they
// may be the only copy of the data on disk.
TEST_F(Os9StateTest, AFailedHostWriteKeepsTheOldFile) {
    put_nvr("Save", "new");
    put_nvr("Scores", "high");
    write_saves_file("nvr_save", "old");
    std::filesystem::remove(saves / "nvr_scores");
    write_saves_file("nvr_Scores", "old capitals");  // the only copy of the file's data on disk
    write_saves_file("nvr_gone", "not in the state");
    // New host files are written under this name first: a folder there
    // makes every write fail.
    std::filesystem::create_directory(saves / "tmp_nvr.bin");

    // nvr_Scores stays because nvr_scores could not be written, while nvr_gone has no file in the
    // state and is removed anyway.
    os9_nvr_replace_host_files();
    std::map<std::string, std::string> after = saves_folder();
    EXPECT_EQ(after["nvr_save"], "old");
    EXPECT_EQ(after["nvr_Scores"], "old capitals");
    EXPECT_EQ(after.count("nvr_gone"), 0u);
}

// During run-ahead the call changes nothing on disk, not even a stray host file.
TEST_F(Os9StateTest, RunningAheadReplacesNoHostFile) {
    put_nvr("Save", "new");
    write_saves_file("nvr_save", "old");
    write_saves_file("nvr_gone", "not in the state");
    std::map<std::string, std::string> before = saves_folder();
    running_ahead = 1;
    os9_nvr_replace_host_files();
    running_ahead = 0;
    EXPECT_EQ(saves_folder(), before);
}

// Slot 0 takes the host files in byte order, where capitals sort before small letters, with csd
// among them.
TEST_F(Os9StateTest, BootTakesNvrHostFilesInTheOrderOfTheirNames) {
    for (const char* name : {"m", "B", "z", "a", "Q", "k", "c", "y", "d", "x", "b2", "b1"})
        write_saves_file(std::string("nvr_") + name, name);
    os9_init();
    // Twelve host files and csd fill the first 13 slots; every later slot must be free.
    const char* const sorted[] = {"B", "Q", "a", "b1", "b2", "c", "csd", "d", "k", "m", "x", "y", "z"};
    for (int i = 0; i < NVR_MAX_FILES; i++) {
        if (i < (int)std::size(sorted)) {
            EXPECT_STREQ(nvr_files[i].name, sorted[i]) << "slot " << i;
        } else {
            EXPECT_EQ(nvr_files[i].in_use, 0u) << "slot " << i;
        }
    }
}

// Host files whose names give one NVR name (the first 63 characters alike,
// or, where the host keeps the case of names, other capitals): one is
// loaded (the name's own host file, else the first in the order of the
// names) and the others stay on disk, so that the machine holds one file
// per name and a state of it loads.
TEST_F(Os9StateTest, BootLoadsOneFilePerNameAndItsStateLoads) {
    // Names 64 characters long share their first 63, which is all an NVR name keeps, so both host
    // files give one NVR name.
    const std::string long_name(63, 'n');
    write_saves_file("nvr_" + long_name + "1", "first");
    write_saves_file("nvr_" + long_name + "2", "second");
    // Where the host ignores case the two Twice files could not both be written, so that part runs
    // only where names keep their case.
    if (!PLATFORM_NAMES_IGNORE_CASE) {
        write_saves_file("nvr_Twice", "capitals");
        write_saves_file("nvr_twice", "small letters");
    }
    os9_init();
    // The first host file in name order is the one loaded; the second stays on disk unread.
    EXPECT_EQ(contents(nvr_files[nvr_find(long_name.c_str())]), "first");
    if (!PLATFORM_NAMES_IGNORE_CASE) {
        // nvr_twice is the name's own host file, so it wins over nvr_Twice, which sorts first.
        EXPECT_EQ(contents(nvr_files[nvr_find("twice")]), "small letters");
    }
    // csd, the long name and, where case is kept, twice: one file per name, with one log line for
    // each host file left out.
    EXPECT_EQ(files_in_use(), PLATFORM_NAMES_IGNORE_CASE ? 2 : 3);
    EXPECT_EQ(log_count("holds the NVR name of another host file"), PLATFORM_NAMES_IGNORE_CASE ? 1 : 2);
    EXPECT_EQ(saves_file("nvr_" + long_name + "2"), "second");
    EXPECT_EQ(load(capture()), 0);
}

// ---- F$Exit of process 1 while running ahead ----

u32 exit_status = 0;
// Set by record_exit, so the test can count how many times the program's exit is reached.
int exit_calls = 0;
// The program would end here; the field ends instead, so that a run that
// reaches the exit stops at once.
void record_exit(u32 status) {
    exit_status = status;
    exit_calls++;
    // Raising frame_ready ends the field, so run_until_frame stops right after the exit.
    frame_ready = 1;
}

// The registers and the kernel, as a run-ahead snapshot holds them.
void sync_cpu_and_kernel(state_stream* s) {
    // The CPU chunk is saved with the kernel because the program's PC and registers live there,
    // and the real run must restart from the same instruction.
    cpu_sync_state(s);
    os9_sync_state(s);
}
std::vector<u8> snapshot() { return chunk_save(sync_cpu_and_kernel); }
i32 restore(std::vector<u8> bytes) { return chunk_load(std::move(bytes), sync_cpu_and_kernel); }

// The program sets D1 to 3 and exits, so the status is 3 only if the real run performs the exit.
TEST_F(Os9StateTest, ExitWhileRunningAheadAbortsAndHappensInTheRealRun) {
    const u8 program[] = {0x72, 0x03, 0x4E, 0x40, 0x00, 0x06};  // moveq #3,d1; F$Exit
    memcpy(m68k_memory + CODE, program, sizeof program);
    m68k.pc = CODE;
    exit_calls = 0;
    os9_exit_handler = record_exit;
    // The snapshot is taken before any run, so restoring it brings back the state before the run
    // ahead.
    std::vector<u8> saved = snapshot();

    running_ahead = 1;
    // During run-ahead the exit must not reach the handler; the run is aborted and process 1 is
    // put to sleep instead.
    run_until_frame();
    running_ahead = 0;
    EXPECT_EQ(run_ahead_abort, 1);
    EXPECT_EQ(exit_calls, 0);
    EXPECT_EQ(log_count("F$Exit"), 0);
    EXPECT_EQ(m68k.pc, PC_SLEEPING);
    EXPECT_EQ(p1().wake_time, OS9_NEVER);
    // The resume address points at the trap, so a later run would make the call again instead of
    // going past it.
    EXPECT_EQ(p1().resume_pc, CODE + 2);  // the TRAP itself

    // After the restore the real run reaches the exit once, calls the handler with status 3 and
    // logs the call.
    ASSERT_EQ(restore(saved), 0);
    run_until_frame();
    EXPECT_EQ(exit_calls, 1);
    EXPECT_EQ(exit_status, 3u);
    EXPECT_EQ(log_count("F$Exit(3)"), 1);
}

}  // namespace

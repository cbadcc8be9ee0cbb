// The video and pointer driver services, called as the kernel calls them:
// status code in the call, function in D2, arguments in D3-D7 and A0. Table
// creation and ids, the block copies of the control tables against a walk
// over every requested element, links, the line signal, the graphics
// cursor, the pointer, and the codes and functions that are not served.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "host/input.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "tests/core/param_name.h"
#include "tests/log_capture.h"
#include "tests/video/video_test_support.h"
#include "video/video.h"
#include "video/video_services.h"

namespace {

// The answers as the game sees them.
constexpr int BAD_TABLE = 188;
// Answered when every id from 1 to slots - 1 is already taken; DcSlotsTest shows the call then
// leaves every table, D0 and the watched memory as they were.
constexpr int TABLES_FULL = 189;
// Answered when dc_table_alloc returns null; DcNoMemoryTest swaps in such an allocator and checks
// that no slot is taken.
constexpr int NO_MEMORY = 207;
// Answered for a status code, or a function within a code, that the entry point does not serve;
// the first such call logs one line.
constexpr int UNKNOWN = 208;

// The status codes passed to ucm_setstat, ucm_getstat, ptr_setstat and ptr_getstat; the function
// within each code goes in D2.
constexpr u16 SS_DC = 0x56, SS_GC = 0x52, SS_PTR = 0x59;
constexpr u32 BLOCK = 0x2000;  // where the tests' blocks lie in 68000 memory
// Put in D0 before calls that must not write D0, so that any write to it shows in a comparison.
constexpr u32 D0_BEFORE = 0xD0D0D0D0;
// Fill for watched memory that a call must leave alone; a block read that writes outside its range
// replaces it.
constexpr u32 UNTOUCHED = 0x5A5A5A5A;

// A signed 16-bit argument with junk in the high word, so that a routine
// that reads more than the low word shows.
u32 word_arg(i32 v) { return 0x4B1D0000u | (u16)v; }
// Packs two signed 16-bit values into one register, each cut to its low word; for example pack(-3,
// 5) is 0xFFFD0005, which the GC log prints as "d3=fffd0005".
u32 pack(i32 high, i32 low) { return (u32)(u16)high << 16 | (u16)low; }

// Calls the DC service as the kernel would: the function in the low word of D2, with 0xFFFF above
// it so that a routine reading all of D2 picks a wrong function, and D3-D7 as junk-topped words.
// A0 is left as the fixture or the test set it. Returns the status code from ucm_setstat.
int dc(u16 fn, i32 d3 = 0, i32 d4 = 0, i32 d5 = 0, i32 d6 = 0, i32 d7 = 0) {
    m68k.d[2] = 0xFFFF0000u | fn;
    m68k.d[3] = word_arg(d3);
    m68k.d[4] = word_arg(d4);
    m68k.d[5] = word_arg(d5);
    m68k.d[6] = word_arg(d6);
    m68k.d[7] = word_arg(d7);
    return ucm_setstat(SS_DC);
}

// Runs the call while a log_capture is alive and returns what was logged, so the text covers only
// that call.
template <class F>
std::string logged(F call) {
    log_capture log;
    call();
    return log.text();
}

// Writes count 32-bit words of the same value from address upward, 4 bytes apart.
void fill_words(u32 address, u32 count, u32 value) {
    for (u32 i = 0; i < count; i++) m68k_write32(address + 4 * i, value);
}

// Everything a call could change: the tables with their words, the
// executing ids, the line signal, pointer, cursor, D0 and the words around
// BLOCK.
std::vector<u32> display_state() {
    // Two snapshots compare equal only when nothing a call might touch has changed. For a table in
    // use, the FCT words run to index length, which takes in the end word, and the LCT words run
    // to lines * LCT_COLUMNS.
    std::vector<u32> s;
    for (const fct_entry& f : fct_table) {
        s.insert(s.end(), {f.in_use, f.plane, (u32)f.length, f.d5, (u32)f.lct, (u32)f.line});
        if (f.in_use) s.insert(s.end(), f.instr, f.instr + f.length + 1);
    }
    for (const lct_entry& l : lct_table) {
        s.insert(s.end(), {l.in_use, l.plane, (u32)l.lines, l.line_mode});
        if (l.in_use) s.insert(s.end(), l.instr, l.instr + (size_t)l.lines * LCT_COLUMNS);
    }
    s.insert(s.end(), {(u32)exec_fct[0], (u32)exec_fct[1], line_signal_number, (u32)line_signal_countdown,
                       (u32)line_signal_pid, (u32)pointer_x, (u32)pointer_y, pointer_signal,
                       (u32)pointer_signal_pid, m68k.d[0]});
    // The cursor is read as raw 32-bit words, sizeof cursor / 4 of them, so the comparison takes
    // in every field and pattern row without naming any.
    const u32* c = reinterpret_cast<const u32*>(&cursor);
    s.insert(s.end(), c, c + sizeof cursor / 4);
    // 64 words from 64 bytes below BLOCK: the 16 words before BLOCK and the first 48 from BLOCK
    // on.
    for (u32 i = 0; i < 64; i++) s.push_back(m68k_read32(BLOCK - 64 + 4 * i));
    return s;
}

// Each test starts with a fresh video machine, with D0 holding D0_BEFORE and A0 pointing at BLOCK,
// which the block-copy and cursor calls use.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        video_test_machine();
        m68k.d[0] = D0_BEFORE;
        m68k.a[0] = BLOCK;
    }
    // Puts back the real allocator and resets the video state and the services, so that a swapped
    // allocator or the reporters' once-only lines do not carry over into the next test.
    void TearDown() override {
        dc_table_alloc = malloc;
        video_reset();
        ucm_services_reset();
    }
    // Creates an FCT through function 0, with D3 0 and D4 the length, and returns the id answered
    // in D0. EXPECT rather than ASSERT, because a fatal assertion cannot return from a
    // value-returning helper.
    i32 new_fct(i32 length) {
        EXPECT_EQ(dc(0, 0, length), 0);
        return (i32)m68k.d[0];
    }
    // Creates an LCT through function 6, with D4 the line count and D5 the mode, and returns the
    // id from D0.
    i32 new_lct(i32 lines, i32 mode) {
        EXPECT_EQ(dc(6, 0, lines, mode), 0);
        return (i32)m68k.d[0];
    }
    // A process with this pid is the current one.
    void current_pid(u32 pid) {
        // Slot 1 of the process table is taken for the current process; its pid is what the
        // line-signal and pointer-signal calls record.
        os9_processes[1].in_use = 1;
        os9_processes[1].pid = pid;
        os9_current_process = &os9_processes[1];
    }
};

// Gives each parameterised suite the ServiceTest fixture together with GetParam().
template <class P>
class ServiceParamTest : public ServiceTest, public ::testing::WithParamInterface<P> {};

template <class P>
std::string case_name(const ::testing::TestParamInfo<P>& info) {
    // Builds each case's test name from its what text through param_name, so a failing case is
    // named by its description.
    return param_name(info.param.what);
}

// The first address at which memory differs from the copy, or -1.
long first_difference(const std::vector<u8>& expected) {
    // memcmp settles the common equal case at once; the byte scan runs only on a mismatch, to
    // report where the first difference lies.
    if (memcmp(m68k_memory, expected.data(), M68K_MEMORY_SIZE) == 0) return -1;
    for (size_t a = 0; a < M68K_MEMORY_SIZE; a++)
        if (m68k_memory[a] != expected[a]) return (long)a;
    return -1;
}

// ---- creating and deleting tables ----

struct kind_case {
    const char* what;
    u16 create_fn, delete_fn;
    i32 slots;  // ids 1 .. slots - 1
};
void PrintTo(const kind_case& c, std::ostream* os) { *os << c.what; }

// Function 0 creates and 5 deletes an FCT; 6 creates and 11 deletes an LCT. Both kinds answer the
// same id rules.
const kind_case table_kinds[] = {{"field control table", 0, 5, FCT_SLOTS}, {"line control table", 6, 11, LCT_SLOTS}};

class DcSlotsTest : public ServiceParamTest<kind_case> {};

// Fills the table in order and expects ids 1, 2, ... slots - 1, which shows that id 0 is never
// given and the lowest free id is taken each time. It then frees 7 and 3 and expects 3 before 7,
// the lowest again, not the one freed last.
TEST_P(DcSlotsTest, LowestFreeIdFirstThenFullAndDeletedIdReused) {
    const kind_case& c = GetParam();
    for (i32 id = 1; id < c.slots; id++) {
        ASSERT_EQ(dc(c.create_fn, 0, 4, 1), 0);
        ASSERT_EQ(m68k.d[0], (u32)id);
    }
    // D0 is reset before the snapshot, so the failing create is also shown not to write the id
    // register.
    m68k.d[0] = D0_BEFORE;
    const std::vector<u32> full = display_state();
    EXPECT_EQ(dc(c.create_fn, 0, 4, 1), TABLES_FULL);
    EXPECT_EQ(display_state(), full);

    EXPECT_EQ(dc(c.delete_fn, 7), 0);
    EXPECT_EQ(dc(c.delete_fn, 3), 0);
    ASSERT_EQ(dc(c.create_fn, 0, 4, 1), 0);
    EXPECT_EQ(m68k.d[0], 3u);
    ASSERT_EQ(dc(c.create_fn, 0, 4, 1), 0);
    EXPECT_EQ(m68k.d[0], 7u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DcSlotsTest, ::testing::ValuesIn(table_kinds), case_name<kind_case>);

struct fct_size_case {
    const char* what;
    i32 n;       // D4 of the create
    i32 length;  // what the table holds
};
void PrintTo(const fct_size_case& c, std::ostream* os) { *os << c.what; }

class DcCreateFctTest : public ServiceParamTest<fct_size_case> {};

// D3 3 makes the table on plane 1, and D5 0x1234 stores only its low byte 0x34 as d5. A new table
// has no link (lct 0), length filler words, and a zero end word at index length.
TEST_P(DcCreateFctTest, FillerWordsThenAnEndWordAndNoLink) {
    const fct_size_case& c = GetParam();
    ASSERT_EQ(dc(0, 3, c.n, 0x1234), 0);
    const fct_entry& f = fct_table[m68k.d[0]];
    EXPECT_EQ(f.in_use, 1u);
    EXPECT_EQ(f.plane, 1u);
    EXPECT_EQ(f.d5, 0x34u);
    EXPECT_EQ(f.lct, 0);
    ASSERT_EQ(f.length, c.length);
    for (i32 i = 0; i < c.length; i++) ASSERT_EQ(f.instr[i], DC_FILLER) << i;
    EXPECT_EQ(f.instr[c.length], 0u);
}

// A negative length makes an empty table, as length 0 does.
INSTANTIATE_TEST_SUITE_P(Sizes, DcCreateFctTest,
                         ::testing::Values(fct_size_case{"length 3", 3, 3}, fct_size_case{"length 0", 0, 0},
                                           fct_size_case{"length -1 is empty", -1, 0},
                                           fct_size_case{"length -32768 is empty", -32768, 0},
                                           fct_size_case{"length 32767", 32767, 32767}),
                         case_name<fct_size_case>);

struct lct_size_case {
    const char* what;
    i32 n;
    i32 d5;
    i32 rows;
};
void PrintTo(const lct_size_case& c, std::ostream* os) { *os << c.what; }

class DcCreateLctTest : public ServiceParamTest<lct_size_case> {};

// The row count is the line count in mode 1 or 2, and half of it rounded up in mode 0: 241 lines
// make 121 rows and 5 make 3. A negative count gives no rows. The creation line is logged only at
// level 2.
TEST_P(DcCreateLctTest, RowsFromLineCountAndMode) {
    const lct_size_case& c = GetParam();
    // Level 2 is needed for the DC_CrLCT line to be written; at level 1
    // DcCreateFctLogsPlaneLengthAndId finds nothing logged.
    log_level = 2;
    std::string log = logged([&] { ASSERT_EQ(dc(6, 1, c.n, c.d5), 0); });
    const lct_entry& l = lct_table[m68k.d[0]];
    EXPECT_EQ(l.plane, 1u);
    EXPECT_EQ(l.line_mode, (u32)(c.d5 & 0xFF));
    ASSERT_EQ(l.lines, c.rows);
    for (i32 i = 0; i < c.rows * LCT_COLUMNS; i++) ASSERT_EQ(l.instr[i], DC_FILLER) << i;
    EXPECT_EQ(log, "DC_CrLCT plane 1 lines " + std::to_string(c.rows) + " -> 1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DcCreateLctTest,
    ::testing::Values(lct_size_case{"241 lines in mode 0 make 121 rows", 241, 0, 121},
                      lct_size_case{"241 lines in mode 1 make 241 rows", 241, 1, 241},
                      lct_size_case{"5 lines in mode 0 make 3 rows", 5, 0, 3},
                      lct_size_case{"only the low byte of D5 is the mode", 240, 0x100, 120},
                      lct_size_case{"mode 2 keeps one row per line", 7, 2, 7},
                      lct_size_case{"no lines", 0, 1, 0},
                      lct_size_case{"-1 lines in mode 0 is empty", -1, 0, 0},
                      lct_size_case{"-3 lines in mode 0 is empty", -3, 0, 0},
                      lct_size_case{"-32768 lines in mode 1 is empty", -32768, 1, 0}),
    case_name<lct_size_case>);

// D3 0 gives plane 0, and the first id in a fresh machine is 1; lowering the level to 1 turns the
// line off.
TEST_F(ServiceTest, DcCreateFctLogsPlaneLengthAndId) {
    log_level = 2;
    EXPECT_EQ(logged([&] { new_fct(12); }), "DC_CrFCT plane 0 len 12 -> 1\n");
    log_level = 1;
    EXPECT_EQ(logged([&] { new_fct(12); }), "");
}

class DcNoMemoryTest : public ServiceParamTest<kind_case> {};

TEST_P(DcNoMemoryTest, CreateAnswersMemoryFullAndTakesNoSlot) {
    const kind_case& c = GetParam();
    // An allocator that always fails, so the create must answer NO_MEMORY before it marks any slot
    // as in use.
    dc_table_alloc = [](size_t) -> void* { return nullptr; };
    const std::vector<u32> before = display_state();
    EXPECT_EQ(dc(c.create_fn, 0, 4, 1), NO_MEMORY);
    EXPECT_EQ(display_state(), before);
    dc_table_alloc = malloc;
    // With the real allocator back, the first create still gets id 1, which shows the failed
    // create left slot 1 free.
    ASSERT_EQ(dc(c.create_fn, 0, 4, 1), 0);
    EXPECT_EQ(m68k.d[0], 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DcNoMemoryTest, ::testing::ValuesIn(table_kinds), case_name<kind_case>);

// ---- ids that name no table ----

struct bad_id_case {
    const char* what;
    u16 fn;
    i32 d3, d4, d5, d6, d7;
    int answer;
};
void PrintTo(const bad_id_case& c, std::ostream* os) { *os << c.what; }

// FCT 1 (linked to LCT 1 row 2) and LCTs 1 and 2 exist; FCT 2 and LCT 3 do not.
class DcBadIdTest : public ServiceParamTest<bad_id_case> {
protected:
    // Table words are given distinct patterns, and the watched memory is filled, so that a call
    // which should touch nothing would leave a visible change. D0 is reset last, because new_fct
    // and new_lct leave ids in it.
    void SetUp() override {
        ServiceParamTest<bad_id_case>::SetUp();
        new_fct(4);
        new_lct(4, 1);
        new_lct(4, 1);
        for (i32 i = 0; i < 4; i++) fct_table[1].instr[i] = 0x80000000u | (u32)i;
        for (i32 i = 0; i < 4 * LCT_COLUMNS; i++) lct_table[1].instr[i] = 0xC4000000u | (u32)i;
        ASSERT_EQ(dc(12, 1, 1, 2), 0);
        fill_words(BLOCK - 64, 64, UNTOUCHED);
        m68k.d[0] = D0_BEFORE;
    }
};

TEST_P(DcBadIdTest, CallChangesNothing) {
    // Every case must answer its code and leave the whole display state, D0 and the watched memory
    // unchanged. Deleting an id that names no table answers 0, not BAD_TABLE.
    const bad_id_case& c = GetParam();
    const std::vector<u32> before = display_state();
    EXPECT_EQ(dc(c.fn, c.d3, c.d4, c.d5, c.d6, c.d7), c.answer);
    EXPECT_EQ(display_state(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, DcBadIdTest,
    ::testing::Values(bad_id_case{"read FCT id 0", 1, 0, 0, 4, 0, 0, BAD_TABLE},
                      bad_id_case{"read FCT id 32", 1, 32, 0, 4, 0, 0, BAD_TABLE},
                      bad_id_case{"read FCT id -1", 1, -1, 0, 4, 0, 0, BAD_TABLE},
                      bad_id_case{"read FCT not in use", 1, 2, 0, 4, 0, 0, BAD_TABLE},
                      bad_id_case{"write FCT not in use", 2, 2, 0, 4, 0, 0, BAD_TABLE},
                      bad_id_case{"read one FCT word of id 31 not in use", 3, 31, 0, 0, 0, 0, BAD_TABLE},
                      bad_id_case{"write one FCT word of id 0", 4, 0, 0, 7, 0, 0, BAD_TABLE},
                      bad_id_case{"LCT block read of id 0", 7, 0, 0, 0, 4, 8, BAD_TABLE},
                      bad_id_case{"LCT block read of id 64", 7, 64, 0, 0, 4, 8, BAD_TABLE},
                      bad_id_case{"LCT block write not in use", 8, 3, 0, 0, 4, 8, BAD_TABLE},
                      bad_id_case{"LCT row block read of id 63 not in use", 27, 63, 0, 0, 4, 8, BAD_TABLE},
                      bad_id_case{"LCT row block write of id -5", 28, -5, 0, 0, 4, 8, BAD_TABLE},
                      bad_id_case{"read one LCT word not in use", 9, 3, 0, 0, 0, 0, BAD_TABLE},
                      bad_id_case{"write one LCT word of id 64", 10, 64, 0, 0, 7, 0, BAD_TABLE},
                      bad_id_case{"FCT link to an LCT not in use keeps the link", 12, 1, 3, 0, 0, 0, BAD_TABLE},
                      bad_id_case{"FCT link to LCT id 64", 12, 1, 64, 0, 0, 0, BAD_TABLE},
                      bad_id_case{"FCT link from an FCT not in use", 12, 2, 1, 0, 0, 0, BAD_TABLE},
                      bad_id_case{"LCT link from an LCT not in use", 13, 3, 0, 1, 0, 0, BAD_TABLE},
                      bad_id_case{"LCT link to an LCT not in use", 13, 1, 0, 3, 0, 0, BAD_TABLE},
                      bad_id_case{"LCT link to id 0", 13, 1, 0, 0, 0, 0, BAD_TABLE},
                      bad_id_case{"delete of an FCT not in use is ignored", 5, 2, 0, 0, 0, 0, 0},
                      bad_id_case{"delete of FCT id 32 is ignored", 5, 32, 0, 0, 0, 0, 0},
                      bad_id_case{"delete of FCT id -1 is ignored", 5, -1, 0, 0, 0, 0, 0},
                      bad_id_case{"delete of LCT id 0 is ignored", 11, 0, 0, 0, 0, 0, 0},
                      bad_id_case{"delete of LCT id 64 is ignored", 11, 64, 0, 0, 0, 0, 0},
                      bad_id_case{"delete of an LCT not in use is ignored", 11, 3, 0, 0, 0, 0, 0}),
    case_name<bad_id_case>);

// ---- field control table words ----

u32 fct_word(i32 i) { return 0x80000000u | (u32)i; }
// address >> 2 makes each aligned word of memory distinct, for example 0x2000 holds 0x40000800.
u32 memory_word(u32 address) { return 0x40000000u | address >> 2; }

// first and count go in D4 and D5; from and to are the table indexes that lie inside the
// four-instruction table.
struct fct_block_case {
    const char* what;
    i32 first, count;
    i32 from, to;  // the indexes copied: [from, to)
};
void PrintTo(const fct_block_case& c, std::ostream* os) { *os << c.what; }

// FCT 1 of length 4 holding fct_word(i); the eight words at BLOCK and two
// before it are watched.
class DcFctBlockTest : public ServiceParamTest<fct_block_case> {
protected:
    void SetUp() override {
        ServiceParamTest<fct_block_case>::SetUp();
        new_fct(4);
        for (i32 i = 0; i < 4; i++) fct_table[1].instr[i] = fct_word(i);
        m68k.d[0] = D0_BEFORE;
    }
};

// Function 1 copies table index first + j to BLOCK + 4 j, but only for indexes from 0 to length -
// 1. For first -2 and count 4, the words at BLOCK and BLOCK + 4 stay UNTOUCHED, and indexes 0 and
// 1 land at BLOCK + 8 and BLOCK + 12. A read leaves D0 as it was.
TEST_P(DcFctBlockTest, ReadCopiesTheIndexesInside) {
    const fct_block_case& c = GetParam();
    fill_words(BLOCK - 8, 10, UNTOUCHED);
    ASSERT_EQ(dc(1, 1, c.first, c.count), 0);
    EXPECT_EQ(m68k.d[0], D0_BEFORE);
    // The two words below BLOCK show that indexes before 0 are not written at negative offsets.
    EXPECT_EQ(m68k_read32(BLOCK - 8), UNTOUCHED);
    EXPECT_EQ(m68k_read32(BLOCK - 4), UNTOUCHED);
    for (i32 j = 0; j < 8; j++) {
        const i32 i = c.first + j;
        EXPECT_EQ(m68k_read32(BLOCK + 4 * j), i >= c.from && i < c.to ? fct_word(i) : UNTOUCHED) << j;
    }
}

// Function 2 takes index i from BLOCK + 4 (i - first) only for indexes inside the length. The end
// word at index length stays 0 for every range.
TEST_P(DcFctBlockTest, WriteTakesTheIndexesInsideAndKeepsTheEndWord) {
    const fct_block_case& c = GetParam();
    for (u32 a = BLOCK - 8; a < BLOCK + 64; a += 4) m68k_write32(a, memory_word(a));
    ASSERT_EQ(dc(2, 1, c.first, c.count), 0);
    for (i32 i = 0; i < 4; i++) {
        // For i below first, the offset wraps as an unsigned value, but it is only used when i
        // lies inside [from, to).
        const u32 from_block = memory_word(BLOCK + 4 * (u32)(i - c.first));
        EXPECT_EQ(fct_table[1].instr[i], i >= c.from && i < c.to ? from_block : fct_word(i)) << i;
    }
    EXPECT_EQ(fct_table[1].instr[4], 0u);
}

// The last two cases take the counts to the 16-bit limits: 32767 words from 32767 lie wholly past
// the table, and 32767 from -32768 end at -2, so neither case copies anything.
INSTANTIATE_TEST_SUITE_P(Ranges, DcFctBlockTest,
                         ::testing::Values(fct_block_case{"whole table", 0, 4, 0, 4},
                                           fct_block_case{"past the last instruction", 2, 4, 2, 4},
                                           fct_block_case{"from before index 0", -2, 4, 0, 2},
                                           fct_block_case{"inside", 1, 2, 1, 3},
                                           fct_block_case{"count 0", 0, 0, 0, 0},
                                           fct_block_case{"negative count", 1, -3, 0, 0},
                                           fct_block_case{"largest first index and count", 32767, 32767, 0, 0},
                                           fct_block_case{"smallest first index, largest count", -32768,
                                                          32767, 0, 0}),
                         case_name<fct_block_case>);

struct fct_index_case {
    const char* what;
    i32 index;
    bool inside;
};
void PrintTo(const fct_index_case& c, std::ostream* os) { *os << c.what; }

class DcFctWordTest : public ServiceParamTest<fct_index_case> {};

// Function 4 writes all 32 bits of D5 at index D4 only when 0 <= index < length. The filler words
// and the end word show that nothing else moved. Function 3 then reads the same index into D0, or
// answers 0 outside the table.
TEST_P(DcFctWordTest, OneWordInsideTheLengthOnly) {
    const fct_index_case& c = GetParam();
    new_fct(4);
    m68k.d[2] = 4;  // write one FCT word
    m68k.d[3] = word_arg(1);
    m68k.d[4] = word_arg(c.index);
    m68k.d[5] = 0xDEADBEEF;  // all 32 bits
    ASSERT_EQ(ucm_setstat(SS_DC), 0);
    for (i32 i = 0; i <= 4; i++)
        EXPECT_EQ(fct_table[1].instr[i], c.inside && i == c.index ? 0xDEADBEEF : i < 4 ? DC_FILLER : 0u) << i;

    // GetStt answers function 3 as SetStt does; D2 is an unsigned word.
    for (int (*entry)(u16) : {ucm_setstat, ucm_getstat}) {
        m68k.d[0] = D0_BEFORE;
        // The 1 in the high word of D2 shows that both entries take only the low word as the
        // function number.
        m68k.d[2] = 0x00010000u | DC_FN_READ_FCT_WORD;
        ASSERT_EQ(entry(SS_DC), 0);
        EXPECT_EQ(m68k.d[0], c.inside ? 0xDEADBEEF : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Indexes, DcFctWordTest,
                         ::testing::Values(fct_index_case{"first", 0, true}, fct_index_case{"last", 3, true},
                                           fct_index_case{"the end word", 4, false},
                                           fct_index_case{"index -1", -1, false},
                                           fct_index_case{"index 32767", 32767, false},
                                           fct_index_case{"index -32768", -32768, false}),
                         case_name<fct_index_case>);

TEST_F(ServiceTest, GetSttReadOfAnFctNotInUseAnswersBadTable) {
    // D3 5 names no table, since none has been created; the answer is BAD_TABLE and D0 keeps its
    // value.
    m68k.d[2] = DC_FN_READ_FCT_WORD;
    m68k.d[3] = 5;
    EXPECT_EQ(ucm_getstat(SS_DC), BAD_TABLE);
    EXPECT_EQ(m68k.d[0], D0_BEFORE);
}

TEST_F(ServiceTest, EmptyFctHoldsNoWordForAnyCall) {
    // A negative length makes a table of length 0, whose only word is the end word at index 0.
    const i32 id = new_fct(-5);
    fill_words(BLOCK, 4, UNTOUCHED);
    ASSERT_EQ(dc(1, id, 0, 4), 0);
    EXPECT_EQ(m68k_read32(BLOCK), UNTOUCHED);
    ASSERT_EQ(dc(4, id, 0, 0x1234), 0);
    // A read of index 0 answers 0 in D0, since 0 is not below length 0, and the write before it
    // left the end word at 0.
    ASSERT_EQ(dc(3, id, 0), 0);
    EXPECT_EQ(m68k.d[0], 0u);
    EXPECT_EQ(fct_table[id].instr[0], 0u);
}

// ---- line control table blocks ----

// One element of a block call: element index at A0 and the table word at
// (row, column) it pairs with.
struct copy {
    u32 index;
    i32 row, column;
};

// Puts the row in bits 8 and up and the column in the low byte, under the 0xC tag, so
// table_word(2, 7) is 0xC0000207.
u32 table_word(i32 row, i32 column) { return 0xC0000000u | (u32)row << 8 | (u32)column; }
// The element address is masked like the 68000's address bus, so a block that runs past the top of
// memory wraps to the bottom.
u32 block_address(u32 a0, u32 index) { return (a0 + 4 * index) & M68K_ADDRESS_MASK; }

// Every element of the request, one at a time, as the driver's rule states:
// the row of a line is the line, or the line halved toward zero.
std::vector<copy> walk_request(i32 rows, bool halved, i32 l0, i32 k0, i32 nl, i32 nk) {
    std::vector<copy> out;
    for (i32 i = 0; i < nl; i++)
        for (i32 j = 0; j < nk; j++) {
            const i32 line = l0 + i, k = k0 + j;
            const i32 row = halved ? line / 2 : line;
            if (row >= 0 && row < rows && k >= 0 && k < LCT_COLUMNS) out.push_back({(u32)(i * nk + j), row, k});
        }
    return out;
}

// Rows [first, first + n) whole, from element 0 on.
std::vector<copy> whole_rows(i32 first, i32 n) {
    std::vector<copy> out;
    for (i32 r = 0; r < n; r++)
        for (i32 k = 0; k < LCT_COLUMNS; k++) out.push_back({(u32)(r * LCT_COLUMNS + k), first + r, k});
    return out;
}

// l0 and k0 are the first line and column, in D4 and D5, and nl and nk the counts of lines and
// columns, in D6 and D7. Function 7 halves lines on a mode-0 table; function 27 always uses the
// line as the row.
struct lct_block_case {
    const char* what;
    u16 read_fn;  // 7 or 27; the write is the next function
    i32 lines, mode;  // of the create
    i32 l0, k0, nl, nk;
    u32 a0;
    std::vector<copy> copies;  // in the walk's order
};
void PrintTo(const lct_block_case& c, std::ostream* os) { *os << c.what; }

// The whole of 68000 memory holds memory_word(address) and the table
// table_word(row, column), so that any word moved from the wrong place or
// to a wrong place shows.
class DcLctBlockTest : public ServiceParamTest<lct_block_case> {
protected:
    i32 id = 0;
    // All of 68000 memory is patterned, not just a window, so that a stray write anywhere fails
    // first_difference. The table is patterned over its real row count, whatever the create made
    // of the line count.
    void SetUp() override {
        ServiceParamTest<lct_block_case>::SetUp();
        const lct_block_case& c = GetParam();
        id = new_lct(c.lines, c.mode);
        lct_entry& l = lct_table[id];
        for (i32 r = 0; r < l.lines; r++)
            for (i32 k = 0; k < LCT_COLUMNS; k++) l.instr[r * LCT_COLUMNS + k] = table_word(r, k);
        for (u32 a = 0; a < M68K_MEMORY_SIZE; a += 4) m68k_write32(a, memory_word(a));
        m68k.a[0] = c.a0;
        m68k.d[0] = D0_BEFORE;
    }
    std::vector<u8> memory() const { return {m68k_memory, m68k_memory + M68K_MEMORY_SIZE}; }
    std::vector<u32> table() const {
        const lct_entry& l = lct_table[id];
        return {l.instr, l.instr + (size_t)l.lines * LCT_COLUMNS};
    }
};

// The expected memory has each copy's table word stored big-endian at its wrapped address. A block
// read answers in D0 the number of words copied, here the length of copies.
TEST_P(DcLctBlockTest, ReadCopiesOnlyTheWordsInside) {
    const lct_block_case& c = GetParam();
    std::vector<u8> expected = memory();
    for (const copy& e : c.copies) {
        const u32 at = block_address(c.a0, e.index);
        const u32 w = table_word(e.row, e.column);
        for (int b = 0; b < 4; b++) expected[at + b] = (u8)(w >> (24 - 8 * b));
    }
    ASSERT_EQ(dc(c.read_fn, id, c.l0, c.k0, c.nl, c.nk), 0);
    EXPECT_EQ(m68k.d[0], (u32)c.copies.size());
    EXPECT_EQ(first_difference(expected), -1);
}

// A block write changes only the table words in copies; memory stays byte for byte as it was, and
// D0 is not written.
TEST_P(DcLctBlockTest, WriteTakesOnlyTheWordsInside) {
    const lct_block_case& c = GetParam();
    const std::vector<u8> before = memory();
    std::vector<u32> expected = table();
    for (const copy& e : c.copies)
        expected[(size_t)e.row * LCT_COLUMNS + e.column] = memory_word(block_address(c.a0, e.index));
    ASSERT_EQ(dc((u16)(c.read_fn + 1), id, c.l0, c.k0, c.nl, c.nk), 0);
    EXPECT_EQ(m68k.d[0], D0_BEFORE);
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(first_difference(before), -1);
}

const lct_block_case lct_block_cases[] = {
    {"line mode 0 two lines from 0 use row 0 twice", 7, 8, 0, 0, 0, 2, 1, BLOCK, {{0, 0, 0}, {1, 0, 0}}},
    {"line numbers as rows two lines from 0 use rows 0 and 1", 27, 8, 0, 0, 0, 2, 1, BLOCK,
     {{0, 0, 0}, {1, 1, 0}}},
    {"beyond the last row and column", 7, 3, 1, 2, 6, 3, 4, BLOCK, {{0, 2, 6}, {1, 2, 7}}},
    {"before row 0 and column 0", 7, 3, 1, -1, -1, 2, 3, BLOCK, {{4, 0, 0}, {5, 0, 1}}},
    {"line mode 0 past the last row", 7, 5, 0, 4, 0, 4, 1, BLOCK, {{0, 2, 0}, {1, 2, 0}}},
    {"line mode 0 line -1 halves to row 0", 7, 4, 0, -1, 0, 3, 1, BLOCK, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
    {"line numbers as rows line -1 is no row", 27, 4, 0, -1, 0, 3, 1, BLOCK, {{1, 0, 0}, {2, 1, 0}}},
    {"a table of no rows has no row for line -1", 7, -1, 0, -1, 0, 2, 8, BLOCK, {}},
    {"largest counts pair the table with elements 32767 apart", 7, 2, 1, 0, 6, 32767, 32767, BLOCK,
     {{0, 0, 6}, {1, 0, 7}, {32767, 1, 6}, {32768, 1, 7}}},
    {"line mode 0 largest counts", 7, 3, 0, 0, 7, 32767, 32767, BLOCK,
     {{0, 0, 7}, {32767, 0, 7}, {2 * 32767, 1, 7}, {3 * 32767, 1, 7}}},
    {"addresses past the top of memory wrap to 24 bits", 27, 2, 1, 0, 0, 2, 8, 0xFFFFF8, whole_rows(0, 2)},
    {"A0 above 24 bits is reduced", 7, 1, 1, 0, 0, 1, 8, 0xAB000100, whole_rows(0, 1)},
    {"smallest first line and column with the largest counts", 7, 10, 0, -32768, -32768, 32767, 32767, BLOCK,
     {}},
    {"first line and column 32767", 27, 100, 1, 32767, 32767, 32767, 32767, BLOCK, {}},
    {"smallest counts", 7, 4, 1, 0, 0, -32768, -32768, BLOCK, {}},
    {"no columns", 27, 4, 1, 0, 0, 4, 0, BLOCK, {}},
};

INSTANTIATE_TEST_SUITE_P(Requests, DcLctBlockTest, ::testing::ValuesIn(lct_block_cases), case_name<lct_block_case>);

// Every small request, both directions and both rules of rows, against the
// walk over every element, on a table of 3 rows. The words from
// WATCH_START on hold memory_word(address) before each call.
class DcLctBlockSweepTest : public ServiceTest {
protected:
    // 256 words from BLOCK - 64 reach BLOCK + 960. The largest element index in the sweep is 7 * 9
    // - 1 = 62, so every word a correct call may touch lies inside the watch.
    static constexpr u32 WATCHED = 256;
    static constexpr u32 WATCH_START = BLOCK - 64;
    static constexpr i32 ROWS = 3;

    static std::vector<u32> table_pattern() {
        std::vector<u32> words;
        for (i32 i = 0; i < ROWS * LCT_COLUMNS; i++) words.push_back(table_word(i / LCT_COLUMNS, i % LCT_COLUMNS));
        return words;
    }
    static std::vector<u32> memory_pattern() {
        std::vector<u32> words;
        for (u32 w = 0; w < WATCHED; w++) words.push_back(memory_word(WATCH_START + 4 * w));
        return words;
    }
    static std::vector<u32> watched() {
        std::vector<u32> words;
        for (u32 w = 0; w < WATCHED; w++) words.push_back(m68k_read32(WATCH_START + 4 * w));
        return words;
    }
    static void reset(u32* table) {
        const std::vector<u32> t = table_pattern(), m = memory_pattern();
        std::copy(t.begin(), t.end(), table);
        for (u32 w = 0; w < WATCHED; w++) m68k_write32(WATCH_START + 4 * w, m[w]);
    }

    // Runs a read and then a write of the same request, each from freshly reset table and memory
    // patterns, and compares both against walk_request. AT_BLOCK (16) turns an element index into
    // its place in the watched words.
    void check(i32 id, u16 read_fn, bool halved, i32 l0, i32 k0, i32 nl, i32 nk) {
        SCOPED_TRACE(::testing::Message() << "fn " << read_fn << " halved " << halved << " l0 " << l0 << " nl "
                                          << nl << " k0 " << k0 << " nk " << nk);
        u32* table = lct_table[id].instr;
        const std::vector<copy> copies = walk_request(ROWS, halved, l0, k0, nl, nk);
        constexpr u32 AT_BLOCK = (BLOCK - WATCH_START) / 4;

        reset(table);
        std::vector<u32> memory_after = memory_pattern();
        for (const copy& e : copies) memory_after[AT_BLOCK + e.index] = table_word(e.row, e.column);
        ASSERT_EQ(dc(read_fn, id, l0, k0, nl, nk), 0);
        ASSERT_EQ(m68k.d[0], (u32)copies.size());
        ASSERT_EQ(watched(), memory_after);

        reset(table);
        std::vector<u32> table_after = table_pattern();
        for (const copy& e : copies)
            table_after[e.row * LCT_COLUMNS + e.column] = memory_word(BLOCK + 4 * e.index);
        ASSERT_EQ(dc((u16)(read_fn + 1), id, l0, k0, nl, nk), 0);
        ASSERT_EQ(std::vector<u32>(table, table + ROWS * LCT_COLUMNS), table_after);
        // After a write, the watched memory must still hold the untouched pattern, since a write
        // only reads the block.
        ASSERT_EQ(watched(), memory_pattern());
    }
};

// A mode-0 table of 2 * 3 - 1 = 5 lines and a mode-1 table of 3 lines both have 3 rows. Only
// function 7 on the mode-0 table halves lines. The loops make 2 * 2 * 11 * 9 * 12 * 11 = 52272
// checks, and the first fatal failure ends the test so that one fault is not reported thousands of
// times.
TEST_F(DcLctBlockSweepTest, MatchesTheWalkOverEveryElement) {
    for (i32 mode = 0; mode <= 1; mode++) {
        const i32 id = new_lct(mode == 0 ? 2 * ROWS - 1 : ROWS, mode);
        for (u16 read_fn : {7, 27})
            for (i32 l0 = -4; l0 <= 6; l0++)
                for (i32 nl = -1; nl <= 7; nl++)
                    for (i32 k0 = -2; k0 <= 9; k0++)
                        for (i32 nk = -1; nk <= 9; nk++) {
                            check(id, read_fn, read_fn == 7 && mode == 0, l0, k0, nl, nk);
                            if (HasFatalFailure()) return;
                        }
    }
}

// ---- one line control table word ----

struct lct_word_case {
    const char* what;
    i32 lines, mode;
    i32 line, column;
    i32 row;  // -1: outside the table
};
void PrintTo(const lct_word_case& c, std::ostream* os) { *os << c.what; }

class DcLctWordTest : public ServiceParamTest<lct_word_case> {};

TEST_P(DcLctWordTest, OneWordAtTheRowOfTheLine) {
    const lct_word_case& c = GetParam();
    const i32 id = new_lct(c.lines, c.mode);
    const lct_entry& l = lct_table[id];
    m68k.d[2] = 10;
    m68k.d[3] = word_arg(id);
    m68k.d[4] = word_arg(c.line);
    m68k.d[5] = word_arg(c.column);
    m68k.d[6] = 0xCAFEF00D;  // all 32 bits
    ASSERT_EQ(ucm_setstat(SS_DC), 0);
    for (i32 i = 0; i < l.lines * LCT_COLUMNS; i++)
        EXPECT_EQ(l.instr[i], c.row >= 0 && i == c.row * LCT_COLUMNS + c.column ? 0xCAFEF00D : DC_FILLER) << i;

    m68k.d[2] = 9;
    ASSERT_EQ(ucm_setstat(SS_DC), 0);
    EXPECT_EQ(m68k.d[0], c.row >= 0 ? 0xCAFEF00D : 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, DcLctWordTest,
                         ::testing::Values(lct_word_case{"line mode 0 line 5 is row 2", 8, 0, 5, 7, 2},
                                           lct_word_case{"line mode 0 line -1 is row 0", 8, 0, -1, 0, 0},
                                           lct_word_case{"line mode 0 line 8 is past 4 rows", 8, 0, 8, 0, -1},
                                           lct_word_case{"line mode 1 line 3 is row 3", 4, 1, 3, 1, 3},
                                           lct_word_case{"line mode 1 line 4 is past 4 rows", 4, 1, 4, 1, -1},
                                           lct_word_case{"line mode 1 line -1", 4, 1, -1, 0, -1},
                                           lct_word_case{"column 8", 4, 1, 0, 8, -1},
                                           lct_word_case{"column -1", 4, 1, 1, -1, -1}),
                         case_name<lct_word_case>);

// dc_write_lct_instruction is called directly with a deleted id (2), ids 0, 64 and -1, rows -1 and
// 4, and columns -1 and 8; none of these may change anything. The last call shows that row 3,
// column 7, the last word of a 4-row table, is written.
TEST_F(ServiceTest, DcWriteLctInstructionOutsideTheTablesDoesNothing) {
    new_lct(4, 1);
    new_lct(4, 1);
    ASSERT_EQ(dc(11, 2), 0);
    const std::vector<u32> before = display_state();
    for (i32 id : {0, 2, 64, -1}) dc_write_lct_instruction(id, 0, 0, 1);
    for (i32 row : {-1, 4}) dc_write_lct_instruction(1, row, 0, 1);
    for (i32 column : {-1, 8}) dc_write_lct_instruction(1, 0, column, 1);
    EXPECT_EQ(display_state(), before);
    dc_write_lct_instruction(1, 3, 7, 0x12345678);
    EXPECT_EQ(lct_table[1].instr[3 * LCT_COLUMNS + 7], 0x12345678u);
}

// ---- links ----

struct flnk_case {
    const char* what;
    i32 mode, line, row;
};
void PrintTo(const flnk_case& c, std::ostream* os) { *os << c.what; }

class DcFctLinkTest : public ServiceParamTest<flnk_case> {};

// Function 12 stores in the FCT the LCT id from D4 and a row from line D5, halved toward zero in
// mode 0, so 7 gives 3 and -3 gives -1. LCT 1 is created first so that the linked LCT is id 2, as
// the log line shows.
TEST_P(DcFctLinkTest, LinksTheRowOfTheLine) {
    const flnk_case& c = GetParam();
    const i32 fct = new_fct(2);
    new_lct(4, 1);
    const i32 lct = new_lct(20, c.mode);
    log_level = 2;
    std::string log = logged([&] { ASSERT_EQ(dc(12, fct, lct, c.line), 0); });
    EXPECT_EQ(fct_table[fct].lct, lct);
    EXPECT_EQ(fct_table[fct].line, c.row);
    EXPECT_EQ(log, "DC_FLnk fct 1 -> lct 2 line " + std::to_string(c.line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, DcFctLinkTest,
                         ::testing::Values(flnk_case{"line mode 0 halves", 0, 7, 3},
                                           flnk_case{"line mode 1 keeps", 1, 7, 7},
                                           flnk_case{"line mode 0 halves toward zero", 0, -3, -1}),
                         case_name<flnk_case>);

struct llnk_case {
    const char* what;
    i32 source_lines, source_mode, line;
    i32 target_lines, target_mode, target_line;
    i32 row;    // the row of the source that gets the link; -1 none
    u32 field;  // bits 0-11 of the link
};
void PrintTo(const llnk_case& c, std::ostream* os) { *os << c.what; }

// The source is LCT 1; the target LCT 63, so that its id fills bits 12-17.
class DcLctLinkTest : public ServiceParamTest<llnk_case> {};

// Function 13 writes one link word in the last column of the source row for line D4. The word is
// 0x20000000, the target id shifted left 12, and the target row cut to 12 bits. The target row is
// the target line, halved in a mode-0 target, and is not checked against the target's rows. Every
// other slot is created so that the target is the last id, 63.
TEST_P(DcLctLinkTest, LinkWordInColumn7OfTheRow) {
    const llnk_case& c = GetParam();
    const i32 source = new_lct(c.source_lines, c.source_mode);
    // Creating ids 2 up to LCT_SLOTS - 1 fills the table, so the last one made is the highest id,
    // whose bits reach bit 17 of the link word.
    for (i32 id = 2; id < LCT_SLOTS; id++) new_lct(c.target_lines, c.target_mode);
    const i32 target = LCT_SLOTS - 1;
    log_level = 2;
    std::string log = logged([&] { ASSERT_EQ(dc(13, source, c.line, target, c.target_line), 0); });
    const lct_entry& l = lct_table[source];
    for (i32 i = 0; i < l.lines * LCT_COLUMNS; i++) {
        const bool link = i == c.row * LCT_COLUMNS + LCT_COLUMNS - 1;
        EXPECT_EQ(l.instr[i], link ? 0x20000000u | (u32)target << 12 | c.field : DC_FILLER) << i;
    }
    EXPECT_EQ(log, "DC_LLnk lct 1 line " + std::to_string(c.line) + " -> lct 63 line " +
                       std::to_string(c.target_line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Links, DcLctLinkTest,
    ::testing::Values(llnk_case{"line 300 of a line mode 0 target is row 150", 4, 1, 2, 400, 0, 300, 2, 150},
                      llnk_case{"the target row need not lie in the target", 4, 1, 0, 4, 1, 9, 0, 9},
                      llnk_case{"a negative target row keeps to 12 bits", 4, 1, 3, 4, 1, -2, 3, 0xFFE},
                      llnk_case{"a target row above 4095 keeps to 12 bits", 4, 1, 1, 4, 1, 5000, 1, 5000 & 0xFFF},
                      llnk_case{"the source line is halved in line mode 0", 8, 0, 5, 4, 1, 1, 2, 1},
                      llnk_case{"a source line outside writes nothing", 4, 1, 4, 4, 1, 1, -1, 0},
                      llnk_case{"a negative source line writes nothing", 4, 1, -1, 4, 1, 1, -1, 0}),
    case_name<llnk_case>);

// ---- executing tables, ignored functions and the line signal ----

TEST_F(ServiceTest, DcExecStoresAnyIds) {
    // Function 14 stores D3 and D4 as the two executing FCT ids, read as signed words and not
    // checked against the tables.
    log_level = 2;
    EXPECT_EQ(logged([] { ASSERT_EQ(dc(14, 40, -3), 0); }), "DC_Exec 40 -3\n");
    EXPECT_EQ(exec_fct[0], 40);
    EXPECT_EQ(exec_fct[1], -3);
}

TEST_F(ServiceTest, DcLineSignalArmTakesUnsignedSignalCountAndCurrentPid) {
    current_pid(9);
    // Function 17 takes the signal number from the low word of D3 as unsigned, here 0xF123 with
    // the 1 above it dropped. The countdown comes from D4, and the pid from the current process.
    m68k.d[2] = 17;
    m68k.d[3] = 0x0001F123;
    m68k.d[4] = word_arg(7);
    ASSERT_EQ(ucm_setstat(SS_DC), 0);
    EXPECT_EQ(line_signal_number, 0xF123u);
    EXPECT_EQ(line_signal_countdown, 7);
    EXPECT_EQ(line_signal_pid, 9);

    // Function 18 sets the countdown to -1 but keeps the signal number.
    ASSERT_EQ(dc(18), 0);
    EXPECT_EQ(line_signal_countdown, -1);
    EXPECT_EQ(line_signal_number, 0xF123u);

    // With no current process, arming records pid 1.
    os9_current_process = nullptr;
    ASSERT_EQ(dc(17, 4, 0), 0);
    EXPECT_EQ(line_signal_countdown, 0);
    EXPECT_EQ(line_signal_pid, 1);
}

struct unserved_case {
    const char* what;
    u16 fn;
    i32 level;
    const char* line;
    u32 d0;
};
void PrintTo(const unserved_case& c, std::ostream* os) { *os << c.what; }

class DcUnservedTest : public ServiceParamTest<unserved_case> {};

// These functions answer 0 and change nothing, except that 19 clears D0. Functions 15, 16 and 19
// log "ignored" only at level 2, while the others log at level 1 with their function in hex and
// D3-D7 as signed decimals. The second call at level 1 shows that the "ignored" lines are silent
// there.
TEST_P(DcUnservedTest, SucceedsWithItsLineAndNoEffect) {
    const unserved_case& c = GetParam();
    new_fct(2);
    new_lct(2, 1);
    // D0 is reset after the creates leave their ids in it, so the expected D0 compares against
    // D0_BEFORE.
    m68k.d[0] = D0_BEFORE;
    log_level = c.level;
    const std::vector<u32> expected = display_state();
    std::string log = logged([&] { ASSERT_EQ(dc(c.fn, 7, -1, 2, 3, 4), 0); });
    EXPECT_EQ(log, std::string(c.line) + "\n");
    EXPECT_EQ(m68k.d[0], c.d0);
    m68k.d[0] = D0_BEFORE;
    EXPECT_EQ(display_state(), expected);
    if (c.level == 2) {
        log_level = 1;
        EXPECT_EQ(logged([&] { dc(c.fn, 7, -1, 2, 3, 4); }), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, DcUnservedTest,
    ::testing::Values(unserved_case{"fn 15", 15, 2, "DC fn f (7) ignored", D0_BEFORE},
                      unserved_case{"fn 16", 16, 2, "DC fn 10 (7) ignored", D0_BEFORE},
                      unserved_case{"fn 19 clears D0", 19, 2, "DC fn 13 (7) ignored", 0},
                      unserved_case{"fn 20", 20, 1, "DC function 14 not implemented (d3=7 d4=-1 d5=2 d6=3 d7=4)",
                                    D0_BEFORE},
                      unserved_case{"fn 26", 26, 1, "DC function 1a not implemented (d3=7 d4=-1 d5=2 d6=3 d7=4)",
                                    D0_BEFORE},
                      unserved_case{"fn 29", 29, 1, "DC function 1d not implemented (d3=7 d4=-1 d5=2 d6=3 d7=4)",
                                    D0_BEFORE},
                      unserved_case{"fn ffff", 0xFFFF, 1,
                                    "DC function ffff not implemented (d3=7 d4=-1 d5=2 d6=3 d7=4)", D0_BEFORE}),
    case_name<unserved_case>);

// ---- codes and functions that are not served ----

enum entry_point { UCM_SET, UCM_GET, PTR_SET, PTR_GET };
// Maps each entry point to its service call; the final return is reached only for a value outside
// the enum.
int call_entry(entry_point e, u16 code) {
    switch (e) {
    case UCM_SET: return ucm_setstat(code);
    case UCM_GET: return ucm_getstat(code);
    case PTR_SET: return ptr_setstat(code);
    case PTR_GET: return ptr_getstat(code);
    }
    return -1;
}

struct unknown_case {
    const char* what;
    entry_point entry;
    u16 code, fn;
    const char* line;
};
void PrintTo(const unknown_case& c, std::ostream* os) { *os << c.what; }

class ServiceUnknownTest : public ServiceParamTest<unknown_case> {};

// D3 and D4 hold values that a wrongly served function would store.
TEST_P(ServiceUnknownTest, AnswersUnknownWithItsLineAndChangesNothing) {
    const unknown_case& c = GetParam();
    m68k.d[2] = c.fn;
    m68k.d[3] = 0x00250025;
    m68k.d[4] = 0x00100010;
    const std::vector<u32> before = display_state();
    std::string log = logged([&] { EXPECT_EQ(call_entry(c.entry, c.code), UNKNOWN); });
    EXPECT_EQ(log, std::string(c.line) + "\n");
    EXPECT_EQ(display_state(), before);
}

// A game that polls an unknown code or function gets its answer every time,
// but the line only once, until the reporters are reset.
TEST_P(ServiceUnknownTest, PolledAThousandTimesLogsItsLineOnce) {
    // The thousand calls each answer UNKNOWN, but the log holds the line once. After
    // ucm_services_reset, the same call logs it again.
    const unknown_case& c = GetParam();
    m68k.d[2] = c.fn;
    std::string log = logged([&] {
        for (int i = 0; i < 1000; i++) ASSERT_EQ(call_entry(c.entry, c.code), UNKNOWN);
    });
    EXPECT_EQ(log, std::string(c.line) + "\n");
    ucm_services_reset();
    EXPECT_EQ(logged([&] { call_entry(c.entry, c.code); }), std::string(c.line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ServiceUnknownTest,
    ::testing::Values(
        unknown_case{"video SetStt of code 57", UCM_SET, 0x57, 1, "UCM setstat 57 fn 1 not implemented"},
        unknown_case{"video SetStt of PTR fn 5", UCM_SET, SS_PTR, 5, "PTR setstat 59 fn 5"},
        unknown_case{"video GetStt of PTR fn 1", UCM_GET, SS_PTR, 1, "PTR getstat 59 fn 1"},
        unknown_case{"video GetStt of DC fn 0", UCM_GET, SS_DC, 0, "UCM getstat 56 fn 0 not implemented"},
        unknown_case{"video GetStt of DC fn 4", UCM_GET, SS_DC, 4, "UCM getstat 56 fn 4 not implemented"},
        unknown_case{"video GetStt of GC fn 0", UCM_GET, SS_GC, 0, "UCM getstat 52 fn 0 not implemented"},
        unknown_case{"video GetStt of code 0", UCM_GET, 0, 0, "UCM getstat 0 fn 0 not implemented"},
        unknown_case{"pointer SetStt of DC fn 0", PTR_SET, SS_DC, 0, "PTR setstat 56 fn 0"},
        unknown_case{"pointer SetStt of GC fn 1", PTR_SET, SS_GC, 1, "PTR setstat 52 fn 1"},
        unknown_case{"pointer SetStt of PTR fn 9", PTR_SET, SS_PTR, 9, "PTR setstat 59 fn 9"},
        unknown_case{"pointer GetStt of PTR fn 1", PTR_GET, SS_PTR, 1, "PTR getstat 59 fn 1"},
        unknown_case{"pointer GetStt of DC fn 3", PTR_GET, SS_DC, 3, "PTR getstat 56 fn 3"}),
    case_name<unknown_case>);

// Each line is one report per code and function that it names: codes or
// functions that share their low byte are reports of their own, and a line
// that two paths write alike is written once.
TEST_F(ServiceTest, UnknownCallsAreReportedOncePerCodeAndFunction) {
    // 0x57 and 0x157, or fn 1 and 0x101, have their own lines, so the reports are kept by the
    // whole 16-bit code and function. A PTR code reaching the video entry writes the same line as
    // the pointer entry and shares its report, so the second path logs nothing.
    const struct {
        entry_point entry;
        u16 code, fn;
        const char* line;  // or null when the line was written before
    } calls[] = {
        {UCM_SET, 0x57, 1, "UCM setstat 57 fn 1 not implemented"},
        {UCM_SET, 0x157, 1, "UCM setstat 157 fn 1 not implemented"},
        {UCM_SET, 0x57, 0x101, "UCM setstat 57 fn 101 not implemented"},
        {UCM_SET, 0x57, 1, nullptr},
        {UCM_GET, SS_DC, 4, "UCM getstat 56 fn 4 not implemented"},
        {UCM_GET, 0x156, 4, "UCM getstat 156 fn 4 not implemented"},
        {UCM_GET, SS_DC, 0x104, "UCM getstat 56 fn 104 not implemented"},
        {PTR_SET, SS_PTR, 9, "PTR setstat 59 fn 9"},
        {PTR_SET, SS_PTR, 0x109, "PTR setstat 59 fn 109"},
        {UCM_SET, SS_PTR, 9, nullptr},  // the same line from the video path
        {PTR_SET, 0x159, 9, "PTR setstat 159 fn 9"},
        {PTR_GET, SS_PTR, 1, "PTR getstat 59 fn 1"},
        {UCM_GET, SS_PTR, 1, nullptr},
        {PTR_GET, SS_PTR, 0x101, "PTR getstat 59 fn 101"},
        {PTR_GET, 0x159, 1, "PTR getstat 159 fn 1"},
    };
    for (const auto& c : calls) {
        m68k.d[2] = c.fn;
        std::string log = logged([&] { EXPECT_EQ(call_entry(c.entry, c.code), UNKNOWN); });
        EXPECT_EQ(log, c.line ? std::string(c.line) + "\n" : "") << std::hex << c.code << " fn " << c.fn;
    }
}

// ---- graphics cursor ----

struct gc_case {
    const char* what;
    u16 fn;
    u32 d3, d4, d5;
    void (*effect)(gc_cursor&);  // applied to the cursor before the call
    const char* line;
};
void PrintTo(const gc_case& c, std::ostream* os) { *os << c.what; }

class GcFunctionTest : public ServiceParamTest<gc_case> {};

// The cursor starts with every field set, so a write to a wrong field shows.
TEST_P(GcFunctionTest, ChangesOnlyItsFieldsAndLogs) {
    // Every cursor field and pattern row starts non-zero, and the eight words at BLOCK hold 0x1000
    // + i for the pattern function to read. The expected cursor is that start with the case's
    // effect applied, and the whole struct is compared byte for byte. Each function answers 0 and
    // logs its number in hex with D3 in eight hex digits.
    const gc_case& c = GetParam();
    cursor = {1, 2, 3, 4, 5, 6, 7, 3, 9, 10, 11, 12, {}};
    for (i32 i = 0; i < CURSOR_MAX_ROWS; i++) cursor.pattern[i] = 0xAAAA;
    for (u32 i = 0; i < 8; i++) m68k_write16(BLOCK + 2 * i, 0x1000 + i);
    gc_cursor expected = cursor;
    c.effect(expected);
    m68k.d[2] = c.fn;
    m68k.d[3] = c.d3;
    m68k.d[4] = c.d4;
    m68k.d[5] = c.d5;
    log_level = 2;
    std::string log = logged([&] { EXPECT_EQ(ucm_setstat(SS_GC), 0); });
    EXPECT_EQ(log, std::string(c.line) + "\n");
    EXPECT_EQ(memcmp(&cursor, &expected, sizeof cursor), 0);
}

// Function 0 takes x from the high word of D3 and y from the low word, both signed: 0xFFF00020
// gives x -16 and y 32. Function 3 takes the hot spot from D3, width and rows from D4, resolution
// from the low word of D5 and the pattern from A0.
const gc_case gc_cases[] = {
    {"position from both words signed", 0, 0xFFF00020, 0, 0,
     [](gc_cursor& g) {
         g.x = -16;
         g.y = 32;
     },
     "GC fn 0 d3=fff00020"},
    {"show", 1, 0, 0, 0, [](gc_cursor& g) { g.shown = 1; }, "GC fn 1 d3=00000000"},
    {"hide", 2, 0, 0, 0, [](gc_cursor& g) { g.shown = 0; }, "GC fn 2 d3=00000000"},
    {"pattern with hot spot, resolution and size", 3, pack(-3, 5), pack(16, 2), 0x1FFFF,
     [](gc_cursor& g) {
         g.hotspot_x = -3;
         g.hotspot_y = 5;
         g.resolution = 0xFFFF;
         g.width = 16;
         g.rows = 2;
         g.pattern[0] = 0x1000;
         g.pattern[1] = 0x1001;
     },
     "GC fn 3 d3=fffd0005"},
    {"colour takes all 32 bits", 4, 0xDEADBEEF, 0, 0, [](gc_cursor& g) { g.colour = 0xDEADBEEF; },
     "GC fn 4 d3=deadbeef"},
    {"origin from both words signed", 5, pack(-1, -2), 0, 0,
     [](gc_cursor& g) {
         g.origin_x = -1;
         g.origin_y = -2;
     },
     "GC fn 5 d3=fffffffe"},
    {"blink takes the low word unsigned", 6, 0x1FFFF, 0, 0, [](gc_cursor& g) { g.blink = 0xFFFF; },
     "GC fn 6 d3=0001ffff"},
    {"fn 7 changes nothing", 7, 1, 1, 1, [](gc_cursor&) {}, "GC fn 7 d3=00000001"},
    {"fn 20 changes nothing", 0x20, 1, 1, 1, [](gc_cursor&) {}, "GC fn 20 d3=00000001"},
};

INSTANTIATE_TEST_SUITE_P(Functions, GcFunctionTest, ::testing::ValuesIn(gc_cases), case_name<gc_case>);

struct gc_pattern_case {
    const char* what;
    i32 width, rows;
    u32 words_apart;  // 0: every row taken as 0
    i32 rows_read;
};
void PrintTo(const gc_pattern_case& c, std::ostream* os) { *os << c.what; }

class GcPatternTest : public ServiceParamTest<gc_pattern_case> {};

// The word at BLOCK + 2 j is 0x1000 + j; the old rows are 0xAAAA.
TEST_P(GcPatternTest, RowsTakeTheFirstWordOfEachRecordRow) {
    // Each row takes the first word of its record row at A0, and a record row is width / 16 words
    // rounded up. Rows are capped at CURSOR_MAX_ROWS, while the width is stored as given. A width
    // of 0 or less reads no words and clears the rows it covers, and a rows count of 0 or less
    // leaves every old row in place.
    const gc_pattern_case& c = GetParam();
    for (i32 i = 0; i < CURSOR_MAX_ROWS; i++) cursor.pattern[i] = 0xAAAA;
    for (u32 j = 0; j < 128; j++) m68k_write16(BLOCK + 2 * j, 0x1000 + j);
    m68k.d[2] = 3;
    m68k.d[4] = pack(c.width, c.rows);
    ASSERT_EQ(ucm_setstat(SS_GC), 0);
    EXPECT_EQ(cursor.width, c.width);
    EXPECT_EQ(cursor.rows, c.rows < CURSOR_MAX_ROWS ? c.rows : CURSOR_MAX_ROWS);
    for (i32 i = 0; i < CURSOR_MAX_ROWS; i++) {
        // Row i is read from word words_apart * i; with width 17, that is two words a row, so row
        // 3 holds 0x1006.
        const u32 read = c.words_apart ? 0x1000 + c.words_apart * (u32)i : 0;
        EXPECT_EQ(cursor.pattern[i], i < c.rows_read ? read : 0xAAAA) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, GcPatternTest,
                         ::testing::Values(gc_pattern_case{"width 20 and 40 rows give 32 rows two words apart", 20,
                                                           40, 2, 32},
                                           gc_pattern_case{"width 16 one word a row", 16, 3, 1, 3},
                                           gc_pattern_case{"width 17 rounds up to two words", 17, 4, 2, 4},
                                           gc_pattern_case{"width 0 makes the rows empty", 0, 5, 0, 5},
                                           gc_pattern_case{"width -20 truncates to no words", -20, 5, 0, 5},
                                           gc_pattern_case{"no rows keep the old rows", 16, 0, 1, 0},
                                           gc_pattern_case{"negative rows keep the old rows", 16, -2, 1, 0}),
                         case_name<gc_pattern_case>);

// ---- pointer ----

struct ptr_status_case {
    const char* what;
    i32 button1, button2, both;
    u32 d0;
};
void PrintTo(const ptr_status_case& c, std::ostream* os) { *os << c.what; }

class PtrStatusTest : public ServiceParamTest<ptr_status_case> {};

// Function 0 of the PTR code, on either entry, answers D0 as 0x8000 with bit 0 for button 1 and
// bit 1 for button 2, where "both" sets both bits. D1 holds pointer_x in its high word and
// pointer_y in its low word, so -2 and 479 give 0xFFFE01DF. All of D0 and D1 is written, since
// both start as 0xFFFFFFFF.
TEST_P(PtrStatusTest, ButtonsWithBit15AndPositionOnBothPaths) {
    const ptr_status_case& c = GetParam();
    host_input = {3, 4, c.button1, c.button2, c.both};
    pointer_x = -2;  // as the set-position function may leave it
    pointer_y = 479;
    for (int (*entry)(u16) : {ucm_getstat, ptr_getstat}) {
        m68k.d[0] = m68k.d[1] = 0xFFFFFFFF;
        m68k.d[2] = 0;
        ASSERT_EQ(entry(SS_PTR), 0);
        EXPECT_EQ(m68k.d[0], c.d0);
        EXPECT_EQ(m68k.d[1], 0xFFFE01DFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, PtrStatusTest,
                         ::testing::Values(ptr_status_case{"none", 0, 0, 0, 0x8000},
                                           ptr_status_case{"button 1", 1, 0, 0, 0x8001},
                                           ptr_status_case{"button 2", 0, 1, 0, 0x8002},
                                           ptr_status_case{"both held", 1, 1, 0, 0x8003},
                                           ptr_status_case{"both reported", 0, 0, 1, 0x8003},
                                           ptr_status_case{"both reported over button 1", 1, 0, 1, 0x8003}),
                         case_name<ptr_status_case>);

struct ptr_set_case {
    const char* what;
    u16 fn;
    u32 d3;
    u32 signal;
    i32 pid, x, y;
};
void PrintTo(const ptr_set_case& c, std::ostream* os) { *os << c.what; }

class PtrSetTest : public ServiceParamTest<ptr_set_case> {};

// The pointer starts at 384, 240 with signal 0x11 for pid 1; pid 9 is current.
TEST_P(PtrSetTest, SetFunctionOnBothPaths) {
    const ptr_set_case& c = GetParam();
    // video_reset before each path gives both entries the same start, so the second path cannot
    // pass on what the first path left.
    for (int (*entry)(u16) : {ucm_setstat, ptr_setstat}) {
        video_reset();
        pointer_signal = 0x11;
        current_pid(9);
        m68k.d[2] = c.fn;
        m68k.d[3] = c.d3;
        ASSERT_EQ(entry(SS_PTR), 0);
        EXPECT_EQ(pointer_signal, c.signal);
        EXPECT_EQ(pointer_signal_pid, c.pid);
        EXPECT_EQ(pointer_x, c.x);
        EXPECT_EQ(pointer_y, c.y);
    }
}

// Function 1 takes the signal from the low word of D3, unsigned, and the pid from the current
// process. Function 2 sets the signal to 0 and keeps the pid. Function 3 takes x from the high
// word and y from the low word, with no clamping, so -5 and 900 are kept. Function 4 changes
// nothing.
INSTANTIATE_TEST_SUITE_P(Functions, PtrSetTest,
                         ::testing::Values(ptr_set_case{"signal from the low word", 1, 0xABCD0042, 0x42, 9, 384, 240},
                                           ptr_set_case{"signal unsigned", 1, 0xFFFF, 0xFFFF, 9, 384, 240},
                                           ptr_set_case{"release", 2, 5, 0, 1, 384, 240},
                                           ptr_set_case{"position unclamped", 3, pack(-5, 900), 0x11, 1, -5, 900},
                                           ptr_set_case{"fn 4 does nothing", 4, 5, 0x11, 1, 384, 240}),
                         case_name<ptr_set_case>);

}  // namespace

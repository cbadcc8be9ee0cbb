// The per-field run: which instruction words run for which plane, field
// control tables and their links into line control tables, the line
// signal, the pointer, the line callback, the check value and the black
// frame of a field that is not displayed.
#include <gtest/gtest.h>

#include <cstdlib>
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

namespace {

// ---- one instruction word at a time ----

struct word_case {
    // Case name, printed by PrintTo and turned into the test's name by param_name.
    const char* what;
    i32 plane;
    // Top byte is the opcode and the low 24 bits are the value, as the cases show: 0x40123456
    // loads 0x123456 into plane A's address.
    u32 word;
    // Where the effect shows: a register read after the word ran.
    u32 (*read)();
    // Value the reader must return after this one word runs on a freshly built machine; registers
    // a word leaves alone keep their start values, 0 or a weight of 63.
    u32 expected;
};
// Lets gtest show a failing case by its name rather than as raw bytes.
void PrintTo(const word_case& c, std::ostream* os) { *os << c.what; }

// Each reader returns one chip register, so a case can name where its word's effect shows.
u32 icm() { return video_chip.icm; }
u32 tcr() { return video_chip.tcr; }
u32 por() { return video_chip.por; }
u32 address_a() { return video_chip.plane[0].address; }
u32 address_b() { return video_chip.plane[1].address; }
u32 reloaded_b() { return video_chip.plane[1].reloaded; }
u32 ddr_b() { return video_chip.plane[1].ddr; }
u32 clut_3() { return video_chip.clut[3]; }
// Entry 3 of bank 2: each bank holds 64 entries, so the index is 2 * 64 + 3 = 131.
u32 clut_bank2_3() { return video_chip.clut[2 * 64 + 3]; }
u32 bank_b() { return video_chip.plane[1].clut_bank; }
u32 key_a() { return video_chip.plane[0].key; }
u32 key_b() { return video_chip.plane[1].key; }
u32 mask_a() { return video_chip.plane[0].mask; }
u32 mask_b() { return video_chip.plane[1].mask; }
u32 dyuv_a() { return video_chip.plane[0].dyuv_start; }
u32 dyuv_b() { return video_chip.plane[1].dyuv_start; }
u32 region_5() { return video_chip.region[5]; }
u32 backdrop() { return video_chip.backdrop; }
// Packs the on flag above the factor: on with factor 3 reads 0x103, off with factor 7 reads 0x007.
u32 mosaic_b() { return video_chip.plane[1].mosaic_on << 8 | video_chip.plane[1].mosaic_factor; }
u32 icf_a() { return video_chip.plane[0].icf; }
u32 icf_b() { return video_chip.plane[1].icf; }
u32 line_signals() { return video_chip.line_signals; }

// The "ignored" and "does nothing" cases expect the start value (0, or 63 for the weights), which
// proves the word changed nothing. The mosaic cases show the on flag comes from bit 23 of the
// value and the factor from its low byte.
const word_case word_cases[] = {
    {"address load for plane A", 0, 0x40123456, address_a, 0x123456},
    {"address load 0x4F for plane B", 1, 0x4F00ABCD, address_b, 0x00ABCD},
    {"address load sets reloaded", 1, 0x40000010, reloaded_b, 1},
    {"line signal counts", 0, 0x60000000, line_signals, 1},
    {"0x6F counts too", 1, 0x6F000000, line_signals, 1},
    {"decoder settings of plane B", 1, 0x7A000302, ddr_b, 0x000302},
    {"CLUT load into bank 0", 0, 0x83FFEEDD, clut_3, 0xFFEEDD},
    {"CLUT bank select is masked", 1, 0xC3000006, bank_b, 2},
    {"coding from plane A", 0, 0xC0000501, icm, 0x000501},
    {"coding from plane B is ignored", 1, 0xC0000501, icm, 0},
    {"transparency from plane A", 0, 0xC1800101, tcr, 0x800101},
    {"transparency from plane B is ignored", 1, 0xC1800101, tcr, 0},
    {"plane order from plane A", 0, 0xC2000001, por, 1},
    {"plane order from plane B is ignored", 1, 0xC2000001, por, 0},
    {"key of plane A from plane B", 1, 0xC4102030, key_a, 0x102030},
    {"key of plane B from plane A", 0, 0xC6405060, key_b, 0x405060},
    {"0xC5 sets no key", 0, 0xC5405060, key_b, 0},
    {"mask of plane A", 1, 0xC7030303, mask_a, 0x030303},
    {"mask of plane B", 0, 0xC9FF0000, mask_b, 0xFF0000},
    {"DYUV start of plane A", 1, 0xCA108080, dyuv_a, 0x108080},
    {"DYUV start of plane B", 0, 0xCB208080, dyuv_b, 0x208080},
    {"region entry 5", 1, 0xD5A0FC10, region_5, 0xA0FC10},
    {"backdrop keeps four bits", 0, 0xD80000FC, backdrop, 0xC},
    {"mosaic of plane B on with factor", 0, 0xDA800003, mosaic_b, 0x103},
    {"mosaic of plane B off keeps factor", 0, 0xDA000007, mosaic_b, 0x007},
    {"weight of plane A keeps six bits", 1, 0xDB0000FF, icf_a, 0x3F},
    {"weight of plane B", 0, 0xDC000020, icf_b, 0x20},
    {"filler does nothing", 0, DC_FILLER, icf_a, 63},
    {"a link word in a field table does nothing", 0, 0x20001005, address_a, 0},
    {"0xDD does nothing", 0, 0xDD000000, icf_b, 63},
};

class InstructionWordTest : public ::testing::TestWithParam<word_case> {
protected:
    // The machine is rebuilt for each case, so no case sees what an earlier word set.
    void SetUp() override { video_test_machine(); }
};

TEST_P(InstructionWordTest, ChangesItsRegister) {
    const word_case& c = GetParam();
    // Runs the word as if the given plane's table held it.
    dc_execute_instruction(c.plane, c.word);
    EXPECT_EQ(c.read(), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Words, InstructionWordTest, ::testing::ValuesIn(word_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// Plane B selects bank 2, so its 0x83 writes entry 3 of bank 2 (index 131). Plane A's bank select
// is still 0, so its 0xBF writes entry 63 of bank 0, and entry 3 of bank 0 stays 0.
TEST(InstructionWords, ClutLoadsGoToTheBankOfTheExecutingPlane) {
    video_test_machine();
    dc_execute_instruction(1, 0xC3000002);
    dc_execute_instruction(1, 0x83AABBCC);
    dc_execute_instruction(0, 0xBF010203);  // plane A still writes bank 0
    EXPECT_EQ(clut_bank2_3(), 0xAABBCCu);
    EXPECT_EQ(video_chip.clut[63], 0x010203u);
    EXPECT_EQ(video_chip.clut[3], 0u);
}

// ---- tables built by hand, as the driver would ----

void make_fct(i32 id, std::vector<u32> words, i32 lct = 0, i32 line = 0) {
    // Fills the field table slot directly, bypassing the driver calls that would normally create
    // it.
    fct_entry& f = fct_table[id];
    f.in_use = 1;
    f.length = (i32)words.size();
    // One extra zeroed word, so an empty list still gets a buffer.
    f.instr = static_cast<u32*>(calloc(words.size() + 1, sizeof(u32)));
    for (size_t i = 0; i < words.size(); i++) f.instr[i] = words[i];
    f.lct = lct;
    f.line = line;
}

// Marks the slot in use with line mode 1 and fills every column of every row with filler, so only
// words set afterwards do anything.
void make_lct(i32 id, i32 rows) {
    lct_entry& l = lct_table[id];
    l.in_use = 1;
    l.lines = rows;
    l.line_mode = 1;
    l.instr = static_cast<u32*>(calloc((size_t)rows * LCT_COLUMNS, sizeof(u32)));
    for (i32 i = 0; i < rows * LCT_COLUMNS; i++) l.instr[i] = DC_FILLER;
}

// Rows are stored one after another, LCT_COLUMNS words each.
void set_lct(i32 id, i32 row, i32 column, u32 word) { lct_table[id].instr[row * LCT_COLUMNS + column] = word; }

class FieldRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        video_test_machine();
        // Process slot 0 with pid 1 is where signals aimed at pid 1 are queued, read back through
        // main_process.
        os9_processes[0].in_use = 1;
        os9_processes[0].pid = 1;
    }
    const os9_process& main_process() const { return os9_processes[0]; }
};

TEST_F(FieldRunTest, WithoutFieldTablesTheFrameIsBlackAndThePlanesStay) {
    // A non-black fill, so the later check proves the field wrote black over every pixel.
    for (i32 i = 0; i < VIDEO_PIXELS; i++) frame_buffer[i] = 0x123456;
    // Codings that would move the plane addresses if the lines were decoded; the addresses must
    // still be unchanged afterwards.
    video_chip.icm = 0x0101;  // codings that would consume bytes
    video_chip.plane[0].address = 0x1000;
    video_chip.plane[1].address = 0x2000;
    video_chip.backdrop = 0xF;
    video_field();
    for (i32 i = 0; i < VIDEO_PIXELS; i++) ASSERT_EQ(frame_buffer[i], 0u) << "pixel " << i;
    EXPECT_EQ(video_chip.plane[0].address, 0x1000u);
    EXPECT_EQ(video_chip.plane[1].address, 0x2000u);
    EXPECT_EQ(field_counter, 1u);
    EXPECT_EQ(frame_ready, 1);
    // Cleared again after the check.
    frame_ready = 0;
}

TEST_F(FieldRunTest, AnIdOfNoTableStillDisplaysTheField) {
    // A nonzero id still counts as displaying the field even though no table runs: plane A is
    // decoded and its address advances by 240 lines of 384 bytes, 92160 bytes.
    exec_fct[0] = 7;  // never created
    video_chip.icm = 0x0001;  // plane A CLUT8: 384 bytes a line
    video_chip.plane[0].address = 0x10000;
    video_chip.backdrop = 0xF;
    video_field();
    EXPECT_EQ(video_chip.plane[0].address, 0x10000u + 240 * 384);
    EXPECT_NE(frame_buffer[0], 0u);
}

TEST_F(FieldRunTest, FieldTablesRunForTheirPlanes) {
    make_fct(1, {0xC0000001, 0x40001000, 0xDB000010});
    // Plane B's 0xC0 is ignored, so the coding stays 1 from plane A: plane A CLUT8, plane B off.
    make_fct(2, {0x40002000, 0xDC000020, 0xC0000B0B});  // plane B may not set the coding
    exec_fct[0] = 1;
    exec_fct[1] = 2;
    video_field();
    EXPECT_EQ(video_chip.icm, 1u);
    EXPECT_EQ(video_chip.plane[0].icf, 0x10u);
    EXPECT_EQ(video_chip.plane[1].icf, 0x20u);
    // Plane A's address was loaded and then advanced by 240 CLUT8 lines;
    // plane B is off (coding 0) and stays where it was loaded.
    EXPECT_EQ(video_chip.plane[0].address, 0x1000u + 240 * 384);
    EXPECT_EQ(video_chip.plane[1].address, 0x2000u);
}

TEST_F(FieldRunTest, LineTablesRunOneRowPerLineFromTheFieldTablesLink) {
    make_lct(3, 240);
    set_lct(3, 10, 4, 0xDB000005);  // plane A's weight at line 10 - 2 = 8
    set_lct(3, 20, 0, 0xDB000007);
    make_fct(1, {0xC0000000}, 3, 2);
    exec_fct[0] = 1;
    video_field();
    EXPECT_EQ(video_chip.plane[0].icf, 7u);
}

TEST_F(FieldRunTest, ALinkWordInAnyColumnMovesThePlaneToAnotherTable) {
    make_lct(3, 4);
    make_lct(5, 240);
    set_lct(3, 1, 2, 0x20005010);            // to table 5, row 16
    set_lct(3, 1, 6, 0x20005020);            // a later link in the row wins: row 32
    set_lct(3, 1, 7, 0xDC000001);            // the row's other words still run
    set_lct(5, 16, 0, 0x60000000);           // never reached
    set_lct(5, 32, 0, 0x60000000);           // line 2
    set_lct(5, 33, 0, 0x60000000);           // line 3
    // An empty word list still carries the link to table 3, row 0.
    make_fct(1, {}, 3, 0);  // length 0: runs nothing, still links
    exec_fct[1] = 1;
    video_field();
    EXPECT_EQ(video_chip.line_signals, 2u);
    EXPECT_EQ(video_chip.plane[1].icf, 1u);
}

struct stop_case {
    const char* what;
    u32 link;
};
void PrintTo(const stop_case& c, std::ostream* os) { *os << c.what; }
// Link values name table 0, table 64 and table 9, which is never created. All three stop the
// plane's line words for the rest of the field.
const stop_case stop_cases[] = {
    {"a link to table 0", 0x20000000},
    {"a link to table 64", 0x20040000},
    {"a link to a table not in use", 0x20009000},
};

class LinkStopTest : public FieldRunTest, public ::testing::WithParamInterface<stop_case> {};

// The link sits in column 0 of row 0, yet column 1 of that row still signals. Every later row
// would signal too, so the count of 1 shows nothing ran after the link.
TEST_P(LinkStopTest, StopsThePlanesLineInstructionsForTheField) {
    make_lct(3, 240);
    set_lct(3, 0, 0, GetParam().link);
    for (i32 row = 0; row < 240; row++) set_lct(3, row, 1, 0x60000000);
    make_fct(1, {}, 3, 0);
    exec_fct[0] = 1;
    video_field();
    EXPECT_EQ(video_chip.line_signals, 1u);  // row 0 only
}
INSTANTIATE_TEST_SUITE_P(Links, LinkStopTest, ::testing::ValuesIn(stop_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(FieldRunTest, RowsOutsideTheTableRunNothingButAdvance) {
    make_lct(3, 3);
    for (i32 row = 0; row < 3; row++) set_lct(3, row, 0, 0x60000000);
    make_fct(1, {}, 3, -2);  // rows -2 and -1 first, then 0..2, then past the end
    exec_fct[0] = 1;
    video_field();
    EXPECT_EQ(video_chip.line_signals, 3u);
}

TEST_F(FieldRunTest, FieldTablesRunBeforeTheLinesAndCountLineSignalsAfresh) {
    make_fct(1, {0x60000000, 0x60000000});
    exec_fct[0] = 1;
    video_field();
    video_field();
    // Two fields of two signal words each still read 2, so the count starts again at 0 with each
    // field.
    EXPECT_EQ(video_chip.line_signals, 2u);
}

// The line signal: armed with a count N, it goes at the (N+1)-th line-signal
// instruction from then on, counted across fields, once.
struct line_signal_case {
    // Name of the case.
    const char* what;
    // Value the countdown is armed with; -1 means disarmed.
    i32 count;
    // Number of line-signal words in the field table.
    i32 per_field;
    i32 fields;
    // Signals expected in the queue of pid 1 afterwards.
    i32 signals;
    // Countdown value expected afterwards; -1 once the signal has gone.
    i32 countdown_after;
};
void PrintTo(const line_signal_case& c, std::ostream* os) { *os << c.what; }
// Count 3 with two a field: field 1 uses two of the three steps and leaves 1, and the fourth
// line-signal word, the second of field 2, sends the signal. The countdown then reads -1, so a
// third field sends nothing more.
const line_signal_case line_signal_cases[] = {
    {"count 0 goes at the first", 0, 1, 1, 1, -1},
    {"count 3 with two a field waits for the second field", 3, 2, 1, 0, 1},
    {"count 3 with two a field goes in the second field", 3, 2, 2, 1, -1},
    {"it goes only once", 0, 2, 3, 1, -1},
    {"disarmed it never goes", -1, 2, 3, 0, -1},
};

class LineSignalTest : public FieldRunTest, public ::testing::WithParamInterface<line_signal_case> {};

TEST_P(LineSignalTest, GoesAtItsCount) {
    const line_signal_case& c = GetParam();
    std::vector<u32> words(c.per_field, 0x60000000);
    make_fct(1, words);
    exec_fct[0] = 1;
    // The signal number to send and the target pid 1, the process the fixture created.
    line_signal_number = 0x77;
    line_signal_countdown = c.count;
    line_signal_pid = 1;
    for (i32 i = 0; i < c.fields; i++) video_field();
    EXPECT_EQ(main_process().sig_count, c.signals);
    if (c.signals) {
        EXPECT_EQ(main_process().sig_queue[0], 0x77u);
    }
    EXPECT_EQ(line_signal_countdown, c.countdown_after);
}
INSTANTIATE_TEST_SUITE_P(LineSignal, LineSignalTest, ::testing::ValuesIn(line_signal_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// ---- the pointer ----

struct pointer_case {
    const char* what;
    i32 start_x, start_y;
    // The first two values are the movement, as the cases show: {5, -7, ...} moves 100, 100 to
    // 105, 93.
    host_input_state input;
    u32 signal;
    i32 x, y;
    i32 signals;
};
void PrintTo(const pointer_case& c, std::ostream* os) { *os << c.what; }
// x is clamped to 0..767 and y to 0..479, even with no movement. A signal is queued only when one
// is set and something changed, and a movement together with two buttons pressed still queues just
// one.
const pointer_case pointer_cases[] = {
    {"moves by the input", 100, 100, {5, -7, 0, 0, 0}, 0, 105, 93, 0},
    {"left edge clamps to 0", 2, 100, {-7, 0, 0, 0, 0}, 0, 0, 100, 0},
    {"right edge clamps to 767", 765, 100, {9, 0, 0, 0, 0}, 0, 767, 100, 0},
    {"bottom clamps to 479", 100, 478, {0, 6, 0, 0, 0}, 0, 100, 479, 0},
    {"a value set outside is clamped", -40, 900, {0, 0, 0, 0, 0}, 0, 0, 479, 0},
    {"a movement with a signal set queues it", 100, 100, {1, 0, 0, 0, 0}, 0x55, 101, 100, 1},
    {"a button press with a signal set queues one", 100, 100, {0, 0, 1, 1, 0}, 0x55, 100, 100, 1},
    {"a movement without a signal queues nothing", 100, 100, {3, 3, 1, 0, 0}, 0, 103, 103, 0},
    {"nothing changed queues nothing", 100, 100, {0, 0, 0, 0, 0}, 0x55, 100, 100, 0},
};

class PointerTest : public FieldRunTest, public ::testing::WithParamInterface<pointer_case> {};

TEST_P(PointerTest, MovesAndSignals) {
    const pointer_case& c = GetParam();
    pointer_x = c.start_x;
    pointer_y = c.start_y;
    pointer_signal = c.signal;
    host_input = c.input;
    video_field();
    EXPECT_EQ(pointer_x, c.x);
    EXPECT_EQ(pointer_y, c.y);
    EXPECT_EQ(main_process().sig_count, c.signals);
    // The field stores the buttons it saw, which is what a later field compares against to find a
    // change.
    EXPECT_EQ(pointer_last_button1, c.input.button1);
    EXPECT_EQ(pointer_last_button2, c.input.button2);
}
INSTANTIATE_TEST_SUITE_P(Pointer, PointerTest, ::testing::ValuesIn(pointer_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// Field 1 presses the button and signals. Field 2 still holds it and does not. Field 3 releases it
// and signals again: 2 in all.
TEST_F(FieldRunTest, AHeldButtonSignalsOnlyWhenItChanges) {
    pointer_signal = 0x55;
    host_input = {0, 0, 1, 0, 0};
    video_field();
    video_field();
    host_input = {0, 0, 0, 0, 0};
    video_field();
    EXPECT_EQ(main_process().sig_count, 2);
}

// ---- the line callback ----

std::vector<std::pair<i32, u32>> hook_calls;
i32 record_line(i32 line, u32 address) {
    hook_calls.push_back({line, address});
    // The test below expects this return to show up in plane B's address: 0x8000 becomes 0x8100.
    return 0x100;
}

TEST_F(FieldRunTest, TheLineCallbackRunsOnLineZeroAndWhereARowLoadsPlaneB) {
    hook_calls.clear();
    make_lct(3, 240);
    set_lct(3, 50, 3, 0x40008000);
    make_fct(1, {0x40004000}, 3, 0);
    exec_fct[1] = 1;  // plane B (coding 0: its address does not advance)
    video_line_hook = record_line;
    video_field();
    video_line_hook = nullptr;
    ASSERT_EQ(hook_calls.size(), 2u);
    EXPECT_EQ(hook_calls[0], std::make_pair(0, 0x4000u));
    EXPECT_EQ(hook_calls[1], std::make_pair(50, 0x8000u));
    EXPECT_EQ(video_chip.plane[1].address, 0x8100u);
    EXPECT_EQ(video_chip.plane[1].reloaded, 1u);
}

// A field that loads no address never calls the hook and leaves reloaded at 0.
TEST_F(FieldRunTest, WithoutAnyLoadTheLineCallbackIsNotCalled) {
    hook_calls.clear();
    make_fct(1, {0xDC000001});
    exec_fct[1] = 1;
    video_line_hook = record_line;
    video_field();
    video_line_hook = nullptr;
    EXPECT_TRUE(hook_calls.empty());
    EXPECT_EQ(video_chip.plane[1].reloaded, 0u);
}

int field_hook_calls;
// Two fields, two calls, whether or not any table runs.
TEST_F(FieldRunTest, TheFieldCallbackRunsOncePerField) {
    field_hook_calls = 0;
    video_field_hook = [] { field_hook_calls++; };
    video_field();
    video_field();
    video_field_hook = nullptr;
    EXPECT_EQ(field_hook_calls, 2);
}

// ---- the trace lines and the check value ----

std::string traced_field() {
    // Collects the log text written while one field runs.
    log_capture capture;
    video_field();
    return capture.text();
}

// FNV-1a over every 7th pixel, as an independent model.
u32 check_value_of(u32 (*pixel)(i32 index)) {
    u32 h = 2166136261u;
    for (i32 i = 0; i < VIDEO_PIXELS; i += 7) h = (h ^ pixel(i)) * 16777619u;
    return h;
}

TEST_F(FieldRunTest, TheCheckValueIsTracedBeforeTheCursorIsDrawn) {
    // Level 2 turns on the trace lines; it is set back to 1 afterwards.
    log_level = 2;
    cursor.shown = 1;
    cursor.rows = 1;
    cursor.pattern[0] = 0xFFFF;
    // Colour 0x80808080, which the final check reads as 0xFFFFFF at pixel 0.
    cursor.colour = 0x80808080;
    cursor.x = 0;
    cursor.y = 0;
    video_chip.tcr = 0x000102;
    std::string log = traced_field();
    log_level = 1;
    // The frame was black when the check value was taken.
    char expected[200];
    snprintf(expected, sizeof expected,
             "-- fbhash 0 %08x icm 000000 tcr 000102 por 000000 ddrA 000000 ddrB 000000 tA 000000 tB 000000",
             check_value_of([](i32) { return 0u; }));
    EXPECT_NE(log.find("-- field 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(frame_buffer[0], 0xFFFFFFu);  // the cursor is in the frame
}

TEST_F(FieldRunTest, NoTraceLinesBelowTheTraceLevel) {
    // At the level the fixture leaves, a field writes no trace lines at all.
    EXPECT_EQ(traced_field(), "");
}

}  // namespace

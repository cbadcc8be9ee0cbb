// The "VID " save-state chunk: its layout and sizes, the values of a fresh
// display, a round trip of a busy display to the same bytes, the tables a
// load leaves (exactly the loaded ones), the frame in full and not-full
// states, and loads of damaged and cut-short states, which must fail
// without reading or writing outside any array.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "os9/os9_drivers.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/log_capture.h"
#include "tests/state/chunk_bytes.h"
#include "tests/video/video_test_support.h"
#include "video/video.h"
#include "video/video_services.h"

namespace {

// Bytes of a chunk whose table slots are all empty: FCT_SLOTS + LCT_SLOTS slot words (384 bytes),
// then the fixed fields, the last of which, BUTTON2, ends at 1700 + 4 = 1704.
constexpr size_t EMPTY_PAYLOAD = 1704;
// Bytes a full save adds after that payload for the frame, one 4-byte word per pixel;
// AFullStateRestoresTheFrame finds pixel 1000's value 7000 at EMPTY_PAYLOAD + 4000.
constexpr size_t FRAME_BYTES = 737280;

// Offsets of a chunk whose table slots are all empty (32 + 64 words); a
// table in use moves everything after it.
constexpr size_t EXEC_A = 384, EXEC_B = 388, SIGNAL_NUMBER = 392, SIGNAL_COUNT = 396, SIGNAL_PID = 400,
                 RESERVED = 404, CHIP = 408, CURSOR = 1564, FIELD_COUNTER = 1676, POINTER_X = 1680,
                 POINTER_Y = 1684, POINTER_SIGNAL = 1688, POINTER_PID = 1692, BUTTON1 = 1696, BUTTON2 = 1700;
// Each plane's block is 40 bytes, since B starts 40 after A, and follows the 256 CLUT words, the
// icm, tcr, por and backdrop words and eight region words; the damage cases read its words as
// address, reload flag, ddr, icf, mosaic factor, mosaic switch, key, mask, DYUV start and CLUT
// bank.
constexpr size_t PLANE_A = CHIP + 1072, PLANE_B = CHIP + 1112;
// The weight word: 63 on a fresh display, and the damage cases refuse 64.
constexpr size_t ICF = 12;  // in a plane's block

// ---- streams ----

std::vector<u8> save_chunk(int full = 0) { return chunk_save(video_sync_state, full); }
// Answers 0 when the chunk loads and 1 when it is refused, as every test below checks.
i32 load_chunk(std::vector<u8> bytes, int full = 0) { return chunk_load(std::move(bytes), video_sync_state, full); }
u32 word_at(const std::vector<u8>& bytes, size_t offset) { return chunk_word(bytes, offset); }
void put_word(std::vector<u8>& bytes, size_t offset, u32 v) { chunk_put_word(bytes, offset, v); }

// ---- the display driver, as the game calls it ----

// DC function fn with signed 16-bit arguments in D3-D7 (D5 and D6 whole,
// for the functions that store them as words).
int dc(u16 fn, i32 d3 = 0, i32 d4 = 0, u32 d5 = 0, u32 d6 = 0, i32 d7 = 0) {
    m68k.d[2] = fn;
    // The cast keeps the low 16 bits, so a negative argument such as -3 goes in as 0xFFFD.
    m68k.d[3] = (u16)d3;
    m68k.d[4] = (u16)d4;
    m68k.d[5] = d5;
    m68k.d[6] = d6;
    m68k.d[7] = (u16)d7;
    // Answers the driver's status; the table helpers below expect 0 for each create.
    return dc_setstat(fn);
}
i32 new_fct(i32 length) {
    // Function 0 creates an FCT of length D4 and leaves its id in D0; on a fresh display ids start
    // at 1, as the exec ids 1 and 2 after busy_display show.
    EXPECT_EQ(dc(0, 0, length), 0);
    return (i32)m68k.d[0];
}
i32 new_lct(i32 lines, u32 mode) {
    // Function 6 creates an LCT of D4 lines in line mode D5, and its id also comes back in D0.
    EXPECT_EQ(dc(6, 0, lines, mode), 0);
    return (i32)m68k.d[0];
}

// Every slot either holds a table with an array or is empty through and
// through; answers the slots in use, FCT ids then 100 + LCT ids.
std::vector<i32> checked_slots() {
    std::vector<i32> used;
    for (i32 id = 0; id < FCT_SLOTS; id++) {
        const fct_entry& f = fct_table[id];
        if (f.in_use) {
            EXPECT_NE(f.instr, nullptr) << "FCT " << id;
            EXPECT_GE(f.length, 0) << "FCT " << id;
            used.push_back(id);
        } else {
            EXPECT_EQ(f.instr, nullptr) << "FCT " << id;
            EXPECT_EQ(f.length, 0) << "FCT " << id;
        }
    }
    for (i32 id = 0; id < LCT_SLOTS; id++) {
        const lct_entry& l = lct_table[id];
        if (l.in_use) {
            EXPECT_NE(l.instr, nullptr) << "LCT " << id;
            EXPECT_GE(l.lines, 0) << "LCT " << id;
            // Adding 100 keeps LCT ids apart from FCT ids, which stay below FCT_SLOTS, in one list
            // ordered FCTs first.
            used.push_back(100 + id);
        } else {
            EXPECT_EQ(l.instr, nullptr) << "LCT " << id;
            EXPECT_EQ(l.lines, 0) << "LCT " << id;
        }
    }
    return used;
}

class VideoStateTest : public ::testing::Test {
protected:
    // Each test starts from a freshly booted machine with the display at its start values.
    void SetUp() override { video_test_machine(); }
    // Resetting releases the tables a test created, so none carries into the next test.
    void TearDown() override { video_reset(); }

    // Both planes run FCTs linked to LCTs with words of their own, and the
    // registers, line signal, cursor and pointer all hold values away from
    // their start; one field has run over it.
    static void busy_display() {
        // On a fresh display these are ids 1 and 2, which ABusyDisplayLoadsBackToTheSameBytes
        // finds as the exec ids after dc(14, fa, fb).
        const i32 fa = new_fct(3), fb = new_fct(2);
        dc(4, fa, 0, 0xC0000101);  // icm: CLUT8 on A, RGB555 on B
        dc(4, fa, 1, 0x40002000);  // plane A address
        dc(4, fa, 2, 0x60000000);  // a line signal
        dc(4, fb, 0, 0x40003000);
        const i32 la = new_lct(10, 0), lb = new_lct(3, 1);
        dc(10, la, 4, 2, 0xDB000020);  // weight of plane A on row 2
        dc(10, lb, 1, 7, 0x60000000);
        dc(12, fa, la, 0);
        dc(12, fb, lb, 1);
        dc(13, la, 8, lb, 0);  // row 4 of la goes on at row 0 of lb
        dc(14, fa, fb);
        // Function 17 sets the line signal; 0x1234 comes back as line_signal_number after a load.
        dc(17, 0x1234, 3);
        video_chip.clut[70] = 0x123456;
        video_chip.tcr = 0x800101;
        video_chip.region[2] = 0xC01234;
        video_chip.plane[1].mosaic_on = 1;
        video_chip.plane[1].mosaic_factor = 3;
        video_chip.plane[1].clut_bank = 2;
        // The fields follow the chunk's cursor order: shown, resolution, x, y, hot spot, width,
        // rows, origin, colour, blink, then the pattern.
        cursor = {1, 1, 100, 90, 2, 3, 16, 4, 5, 6, 0x80800000, 0x0101, {0x8001, 0x4002, 0x2004, 0x1008}};
        pointer_x = 300;
        pointer_y = 200;
        pointer_signal = 0x77;
        pointer_signal_pid = 2;
        pointer_last_button1 = 1;
        video_state_reserved = 0xCAFEF00D;
        // Running a field makes the saved state one that a running display holds, not only what
        // the calls above set.
        video_field();
    }
};

// ---- layout ----

TEST_F(VideoStateTest, AFreshDisplayHoldsEmptySlotsAndItsStartValues) {
    const std::vector<u8> bytes = save_chunk();
    ASSERT_EQ(bytes.size(), EMPTY_PAYLOAD);
    // The chunk opens with one word per FCT and LCT slot, 0 meaning empty, so a fresh display
    // gives 96 zero words.
    for (size_t i = 0; i < FCT_SLOTS + LCT_SLOTS; i++) EXPECT_EQ(word_at(bytes, 4 * i), 0u) << "slot word " << i;
    const struct {
        const char* what;
        size_t offset;
        u32 value;
    } fields[] = {
        {"exec id A", EXEC_A, 0},
        {"exec id B", EXEC_B, 0},
        {"line signal", SIGNAL_NUMBER, 0},
        {"line-signal count", SIGNAL_COUNT, 0xFFFFFFFF},
        {"line-signal pid", SIGNAL_PID, 1},
        {"reserved", RESERVED, 0},
        {"icm", CHIP + 1024, 0},
        {"plane A weight", PLANE_A + ICF, 63},
        {"plane B weight", PLANE_B + ICF, 63},
        {"cursor shown", CURSOR, 0},
        {"field counter", FIELD_COUNTER, 0},
        {"pointer x", POINTER_X, 384},
        {"pointer y", POINTER_Y, 240},
        {"pointer signal", POINTER_SIGNAL, 0},
        {"pointer-signal pid", POINTER_PID, 1},
        {"button 1", BUTTON1, 0},
        {"button 2", BUTTON2, 0},
    };
    for (const auto& f : fields) EXPECT_EQ(word_at(bytes, f.offset), f.value) << f.what;
}

TEST_F(VideoStateTest, RegistersCursorAndPointerLieWhereTheLayoutPutsThem) {
    video_chip.clut[255] = 0xABCDEF;
    video_chip.line_signals = 7;
    video_chip.plane[1].clut_bank = 3;
    cursor.pattern[31] = 0xBEEF;
    field_counter = 0x01020304;
    pointer_last_button2 = 1;
    const std::vector<u8> bytes = save_chunk();
    // CLUT entry 255 is the last of the 256 words starting at CHIP, so it sits at CHIP + 1020.
    EXPECT_EQ(word_at(bytes, CHIP + 4 * 255), 0xABCDEFu);
    // The line-signal instruction count follows plane B's 40-byte block: 1112 + 40 = 1152.
    EXPECT_EQ(word_at(bytes, CHIP + 1152), 7u);
    EXPECT_EQ(word_at(bytes, PLANE_B + 36), 3u);
    // pattern[31] lands in the high half of the sixteenth pattern word, which starts 48 bytes into
    // the cursor block, after its twelve fields.
    EXPECT_EQ(word_at(bytes, CURSOR + 48 + 60) >> 16, 0xBEEFu);
    EXPECT_EQ(word_at(bytes, FIELD_COUNTER), 0x01020304u);
    EXPECT_EQ(word_at(bytes, BUTTON2), 1u);
}

struct size_case {
    const char* what;
    std::function<void()> tables;
    int full;
    size_t size;
};
// Lets gtest print a case by its description rather than by its bytes.
void PrintTo(const size_case& c, std::ostream* os) { *os << c.what; }

// An in-use FCT adds 20 header bytes and length + 1 words, and an in-use LCT adds 12 header bytes
// and 32 bytes per row. A negative create gives an empty table, line mode 0 puts two lines in a
// row (5 lines round up to 3 rows), and a deleted table is back to one zero word.
const size_case size_cases[] = {
    {"no table", [] {}, 0, EMPTY_PAYLOAD},
    {"no table full", [] {}, 1, EMPTY_PAYLOAD + FRAME_BYTES},
    {"FCT of length 4", [] { new_fct(4); }, 0, EMPTY_PAYLOAD + 20 + 4 * 5},
    {"FCT made with length -3 is empty", [] { new_fct(-3); }, 0, EMPTY_PAYLOAD + 20 + 4},
    {"LCT of 3 rows", [] { new_lct(3, 1); }, 0, EMPTY_PAYLOAD + 12 + 32 * 3},
    {"LCT of line mode 0 for 5 lines has 3 rows", [] { new_lct(5, 0); }, 0, EMPTY_PAYLOAD + 12 + 32 * 3},
    {"LCT made with -1 lines is empty", [] { new_lct(-1, 1); }, 0, EMPTY_PAYLOAD + 12},
    {"deleted tables add nothing",
     [] {
         dc(5, new_fct(9));
         dc(11, new_lct(9, 1));
     },
     0, EMPTY_PAYLOAD},
    {"two of each full",
     [] {
         new_fct(1);
         new_fct(0);
         new_lct(2, 1);
         new_lct(1, 1);
     },
     1, EMPTY_PAYLOAD + 28 + 24 + 76 + 44 + FRAME_BYTES},
};

class VideoStateSizeTest : public VideoStateTest, public ::testing::WithParamInterface<size_case> {};

TEST_P(VideoStateSizeTest, PayloadHasTheSizeOfItsTables) {
    // Builds the case's tables on the fresh display from SetUp before saving.
    GetParam().tables();
    EXPECT_EQ(save_chunk(GetParam().full).size(), GetParam().size);
}

// param_name turns each description into the test's name.
INSTANTIATE_TEST_SUITE_P(Tables, VideoStateSizeTest, ::testing::ValuesIn(size_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// ---- loading ----

TEST_F(VideoStateTest, ABusyDisplayLoadsBackToTheSameBytes) {
    busy_display();
    const std::vector<u8> saved = save_chunk();
    // Resetting first makes the load rebuild every table and field rather than find them already
    // in place.
    video_reset();
    ASSERT_EQ(load_chunk(saved), 0);
    // Equal bytes show every saved field came back; the checks below pin a few of them by value.
    EXPECT_EQ(save_chunk(), saved);
    EXPECT_EQ(exec_fct[0], 1);
    EXPECT_EQ(exec_fct[1], 2);
    EXPECT_EQ(fct_table[1].instr[1], 0x40002000u);
    EXPECT_EQ(lct_table[1].instr[4 * LCT_COLUMNS + 7], 0x20002000u);  // row 4 (line 8) links to LCT 2
    EXPECT_EQ(line_signal_number, 0x1234u);
    EXPECT_EQ(cursor.pattern[3], 0x1008);
    EXPECT_EQ(video_state_reserved, 0xCAFEF00Du);
}

TEST_F(VideoStateTest, ALoadedDisplayRunsTheNextFieldAsTheSavedOneWould) {
    busy_display();
    const std::vector<u8> saved = save_chunk();
    // The reference is the field the saved display runs next, taken together with the frame by a
    // full save.
    video_field();
    const std::vector<u8> after = save_chunk(1);
    video_reset();
    ASSERT_EQ(load_chunk(saved), 0);
    video_field();
    EXPECT_EQ(save_chunk(1), after);
}

TEST_F(VideoStateTest, AnFctOfLength4InSlot3LoadsWithItsWordsAndLink) {
    // Creating and then deleting ids 1 and 2 leaves the length-4 FCT alone in slot 3, so the load
    // must place a table after empty slots.
    const i32 first = new_fct(1), second = new_fct(1);
    ASSERT_EQ(new_fct(4), 3);
    const i32 lct = new_lct(20, 1);
    dc(5, first);
    dc(5, second);
    dc(4, 3, 2, 0xC3000002);
    dc(12, 3, lct, 6);
    const std::vector<u8> saved = save_chunk();
    video_reset();
    ASSERT_EQ(load_chunk(saved), 0);
    const fct_entry& f = fct_table[3];
    ASSERT_EQ(f.in_use, 1u);
    ASSERT_EQ(f.length, 4);
    // Words not written keep DC_FILLER, and the word past the length, index 4, loads as 0.
    const u32 words[5] = {DC_FILLER, DC_FILLER, 0xC3000002, DC_FILLER, 0};
    for (i32 i = 0; i < 5; i++) EXPECT_EQ(f.instr[i], words[i]) << i;
    EXPECT_EQ(f.lct, lct);
    EXPECT_EQ(f.line, 6);
    EXPECT_EQ(checked_slots(), (std::vector<i32>{3, 100 + lct}));
}

TEST_F(VideoStateTest, AStateWithoutTablesLeavesNoTableInUse) {
    const std::vector<u8> saved = save_chunk();
    busy_display();
    new_fct(5);
    new_lct(7, 0);
    // The saved state has no tables, so loading it must release every table that busy_display and
    // these creates made.
    ASSERT_EQ(load_chunk(saved), 0);
    EXPECT_EQ(checked_slots(), std::vector<i32>{});
    EXPECT_EQ(save_chunk(), saved);
}

TEST_F(VideoStateTest, ALoadReplacesTablesOfOtherSizesByTheLoadedOnes) {
    new_fct(2);
    new_lct(2, 1);
    const std::vector<u8> saved = save_chunk();
    video_reset();
    // These take FCT slots 1 and 2 and LCT slot 1 with sizes other than the saved ones, so the
    // load must replace the arrays, not reuse them.
    new_fct(300);
    new_fct(1);
    new_lct(200, 1);
    ASSERT_EQ(load_chunk(saved), 0);
    EXPECT_EQ(checked_slots(), (std::vector<i32>{1, 101}));
    EXPECT_EQ(fct_table[1].length, 2);
    EXPECT_EQ(lct_table[1].lines, 2);
    EXPECT_EQ(save_chunk(), saved);
}

TEST_F(VideoStateTest, AStateThatIsNotFullKeepsTheFrameShown) {
    for (i32 i = 0; i < VIDEO_PIXELS; i++) frame_buffer[i] = 0x111111;
    // Without full the chunk carries no frame, so the pattern written after the save must survive
    // the load.
    const std::vector<u8> saved = save_chunk(0);
    for (i32 i = 0; i < VIDEO_PIXELS; i++) frame_buffer[i] = (u32)i;
    ASSERT_EQ(load_chunk(saved, 0), 0);
    for (i32 i = 0; i < VIDEO_PIXELS; i++) ASSERT_EQ(frame_buffer[i], (u32)i) << i;
}

TEST_F(VideoStateTest, AFullStateRestoresTheFrame) {
    // Masking keeps each pixel within 24 bits; pixel 1000 holds 7000.
    for (i32 i = 0; i < VIDEO_PIXELS; i++) frame_buffer[i] = (u32)i * 7 & 0xFFFFFF;
    const std::vector<u8> saved = save_chunk(1);
    ASSERT_EQ(saved.size(), EMPTY_PAYLOAD + FRAME_BYTES);
    EXPECT_EQ(word_at(saved, EMPTY_PAYLOAD + 4 * 1000), 7000u);
    // Clearing the frame makes any pixel the load fails to restore show up.
    memset(frame_buffer, 0, FRAME_BYTES);
    ASSERT_EQ(load_chunk(saved, 1), 0);
    for (i32 i = 0; i < VIDEO_PIXELS; i++) ASSERT_EQ(frame_buffer[i], (u32)i * 7 & 0xFFFFFF) << i;
}

// ---- states the driver calls reach ----

// A block of words in 68000 memory for the driver's block writes, in A0.
constexpr u32 WORDS_AT = 0x100000;
// Writes count copies of word at WORDS_AT and points A0 there, for the block-write calls
// (functions 2 and 8) to read.
void put_words(u32 count, u32 word) {
    for (u32 i = 0; i < count; i++) m68k_write32(WORDS_AT + 4 * i, word);
    m68k.a[0] = WORDS_AT;
}

// A status call of the graphics cursor (0x52) or the pointer (0x59) with
// whole D3 and D4.
void ucm(u16 code, u16 fn, u32 d3, u32 d4 = 0) {
    m68k.d[2] = fn;
    m68k.d[3] = d3;
    m68k.d[4] = d4;
    // A failed ASSERT here returns only from ucm; the test itself goes on with the failure
    // recorded.
    ASSERT_EQ(ucm_setstat(code), 0);
}

struct reached_case {
    const char* what;
    void (*make)();
};
void PrintTo(const reached_case& c, std::ostream* os) { *os << c.what; }

const reached_case reached_cases[] = {
    {"the most line signals one field runs",
     [] {
         // Both planes run an FCT of 32,767 line-signal instructions, then
         // rows of eight on every line.
         const i32 fa = new_fct(FCT_MAX_LENGTH), fb = new_fct(FCT_MAX_LENGTH);
         // Functions 2 and 8 copy words from A0 into an FCT from index 0 and into LCT rows and
         // columns, and every copied word is the line-signal instruction.
         put_words(FCT_MAX_LENGTH, 0x60000000);
         dc(2, fa, 0, FCT_MAX_LENGTH);
         dc(2, fb, 0, FCT_MAX_LENGTH);
         const i32 la = new_lct(VIDEO_HEIGHT, 1), lb = new_lct(VIDEO_HEIGHT, 1);
         put_words(VIDEO_HEIGHT * LCT_COLUMNS, 0x60000000);
         dc(8, la, 0, 0, VIDEO_HEIGHT, LCT_COLUMNS);
         dc(8, lb, 0, 0, VIDEO_HEIGHT, LCT_COLUMNS);
         dc(12, fa, la, 0);
         dc(12, fb, lb, 0);
         dc(14, fa, fb);
         video_field();
         // Each plane runs FCT_MAX_LENGTH FCT words and LCT_COLUMNS words on each of VIDEO_HEIGHT
         // rows, all of them line signals, so the count is twice both.
         EXPECT_EQ(video_chip.line_signals, 2u * FCT_MAX_LENGTH + 2u * VIDEO_HEIGHT * LCT_COLUMNS);
     }},
    {"the largest tables a create makes",
     [] {
         // With every slot empty beforehand, these become FCT 1 and LCTs 1 and 2, the second in
         // line mode 0.
         new_fct(FCT_MAX_LENGTH);
         new_lct(LCT_MAX_LINES, 1);
         new_lct(LCT_MAX_LINES, 0);
         dc(12, 1, 2, 0x8000);  // the halved row of line -32768
     }},
    {"the extreme arguments of every call",
     [] {
         // 0x8000 and 0x7FFF are the signed 16-bit ends, -32768 and 32767; the calls below give
         // whole 32-bit registers their ends too.
         dc(14, 0x8000, 0x7FFF);
         dc(17, 0xFFFF, 0x8000);
         ucm(0x52, 0, 0x80007FFF);
         ucm(0x52, 1, 0);
         ucm(0x52, 3, 0x7FFF8000, 0x80008000);
         ucm(0x52, 4, 0xFFFFFFFF);
         ucm(0x52, 5, 0x80008000);
         ucm(0x52, 6, 0xFFFF);
         ucm(0x59, 1, 0xFFFF);
         ucm(0x59, 3, 0x80007FFF);  // the next field clamps it
     }},
};

class VideoStateReachedTest : public VideoStateTest, public ::testing::WithParamInterface<reached_case> {};

// Each state the driver's calls can reach must load without complaint, so the load's bounds are at
// least as wide as the driver's.
TEST_P(VideoStateReachedTest, LoadsBackToTheSameBytes) {
    GetParam().make();
    const std::vector<u8> saved = save_chunk();
    video_reset();
    log_capture capture;
    EXPECT_EQ(load_chunk(saved), 0);
    // An empty log means the load reported nothing.
    EXPECT_EQ(capture.text(), "");
    // EXPECT_TRUE reports a mismatch without printing the two byte vectors.
    EXPECT_TRUE(save_chunk() == saved);
    // The loaded state must also run a field.
    video_field();
}

INSTANTIATE_TEST_SUITE_P(Calls, VideoStateReachedTest, ::testing::ValuesIn(reached_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// ---- damaged states ----

// The small state the damage goes into: FCT 1 of 4 instructions linked to
// LCT 1 (line mode 0, 2 rows), run on both planes, with a cursor shown.
// The two tables move the fields after them by 116 bytes.
constexpr size_t FCT1 = 4, LCT1 = 172, MOVED = 116;
// FCT 1 takes its in-use word, 20 header bytes and 5 instruction words, 44 bytes from offset 4.
// LCT 1 (4 lines in mode 0, so 2 rows) takes 16 + 64 bytes from 172. Together they add 40 + 76 =
// 116 bytes to the empty layout, which is MOVED.
std::vector<u8> small_state() {
    const i32 f = new_fct(4), l = new_lct(4, 0);
    dc(4, f, 0, 0xC0000101);
    dc(10, l, 0, 0, 0x40001000);
    dc(12, f, l, 0);
    dc(14, f, f);
    cursor = {1, 0, 50, 60, 0, 0, 16, 2, 0, 0, 0x80808080, 0, {0xFFFF, 0x8001}};
    return save_chunk();
}

struct damage_case {
    const char* what;
    size_t offset;
    u32 value;
    bool loads;  // the value is one the driver can make
};
void PrintTo(const damage_case& c, std::ostream* os) { *os << c.what; }

// Gives a negative value's 32-bit two's-complement word, so -1 becomes 0xFFFFFFFF.
constexpr u32 neg(i32 v) { return (u32)v; }

// Offsets of fields after the tables add MOVED. Most entries come in pairs at a bound: the value
// the driver can reach, which loads, and the one past it, which is refused.
const damage_case damage_cases[] = {
    // tables
    {"FCT slot 0 in use", 0, 1, false},
    {"FCT in use 2", FCT1, 2, false},
    {"FCT plane 2", FCT1 + 4, 2, false},
    {"FCT length -1", FCT1 + 8, neg(-1), false},
    {"FCT length 32768", FCT1 + 8, 32768, false},
    {"FCT length 32767 beyond the stream", FCT1 + 8, 32767, false},
    {"FCT d5 256", FCT1 + 12, 256, false},
    {"FCT linked LCT 64", FCT1 + 16, 64, false},
    {"FCT linked LCT -1", FCT1 + 16, neg(-1), false},
    {"FCT linked LCT 63 not in use", FCT1 + 16, 63, true},
    {"FCT line 2147483647", FCT1 + 20, 0x7FFFFFFF, false},
    {"FCT line -32769", FCT1 + 20, neg(-32769), false},
    {"FCT line -32768", FCT1 + 20, neg(-32768), true},
    {"LCT slot 0 in use", 168, 1, false},
    {"LCT in use 2", LCT1, 2, false},
    {"LCT plane 2", LCT1 + 4, 2, false},
    {"LCT lines -1", LCT1 + 8, neg(-1), false},
    {"LCT lines 16385 in line mode 0", LCT1 + 8, 16385, false},
    {"LCT lines 16384 beyond the stream", LCT1 + 8, 16384, false},
    {"LCT line mode 256", LCT1 + 12, 256, false},
    {"LCT line mode 255", LCT1 + 12, 255, true},
    // exec ids and line signal
    {"exec id 32768", EXEC_A + MOVED, 32768, false},
    {"exec id -32769", EXEC_B + MOVED, neg(-32769), false},
    {"exec id 40 as DC_Exec stores it", EXEC_A + MOVED, 40, true},
    {"exec id -1 as DC_Exec stores it", EXEC_B + MOVED, neg(-1), true},
    {"line signal 65536", SIGNAL_NUMBER + MOVED, 0x10000, false},
    {"line-signal count 32768", SIGNAL_COUNT + MOVED, 32768, false},
    {"line-signal count -32769", SIGNAL_COUNT + MOVED, neg(-32769), false},
    {"line-signal count -32768", SIGNAL_COUNT + MOVED, neg(-32768), true},
    {"line-signal pid 0", SIGNAL_PID + MOVED, 0, false},
    {"line-signal pid -5", SIGNAL_PID + MOVED, neg(-5), false},
    {"reserved word any value", RESERVED + MOVED, 0xFFFFFFFF, true},
    // registers
    {"CLUT entry above 24 bits", CHIP + MOVED + 4 * 200, 0x1000000, false},
    {"icm above 24 bits", CHIP + MOVED + 1024, 0x1000000, false},
    {"tcr above 24 bits", CHIP + MOVED + 1028, 0x80000000, false},
    {"por above 24 bits", CHIP + MOVED + 1032, 0x1000001, false},
    {"backdrop 16", CHIP + MOVED + 1036, 16, false},
    {"region entry above 24 bits", CHIP + MOVED + 1040 + 28, 0x1000000, false},
    {"plane address any value", PLANE_A + MOVED, 0xFFFFFFFF, true},
    {"plane reload flag 2", PLANE_B + MOVED + 4, 2, false},
    {"ddr above 24 bits", PLANE_A + MOVED + 8, 0x1000000, false},
    {"plane A weight 64", PLANE_A + MOVED + ICF, 64, false},
    {"plane B weight 0xFFFFFFFF", PLANE_B + MOVED + ICF, 0xFFFFFFFF, false},
    {"mosaic factor 256", PLANE_A + MOVED + 16, 256, false},
    {"mosaic factor 255", PLANE_A + MOVED + 16, 255, true},
    {"mosaic switch 2", PLANE_B + MOVED + 20, 2, false},
    {"key above 24 bits", PLANE_A + MOVED + 24, 0x1000000, false},
    {"mask above 24 bits", PLANE_B + MOVED + 28, 0x1000000, false},
    {"DYUV start above 24 bits", PLANE_A + MOVED + 32, 0x1000000, false},
    {"CLUT bank 4 of plane A", PLANE_A + MOVED + 36, 4, false},
    {"CLUT bank 0x80000000 of plane B", PLANE_B + MOVED + 36, 0x80000000, false},
    {"line-signal instructions 69374", CHIP + MOVED + 1152, 69374, true},
    {"line-signal instructions 69375", CHIP + MOVED + 1152, 69375, false},
    // cursor
    {"cursor shown 2", CURSOR + MOVED, 2, false},
    {"cursor shown -1", CURSOR + MOVED, neg(-1), false},
    {"cursor resolution 65536", CURSOR + MOVED + 4, 0x10000, false},
    {"cursor x 2147483647", CURSOR + MOVED + 8, 0x7FFFFFFF, false},
    {"cursor y -2147483648", CURSOR + MOVED + 12, 0x80000000, false},
    {"cursor y -32768", CURSOR + MOVED + 12, neg(-32768), true},
    {"cursor hot spot x -2147483648", CURSOR + MOVED + 16, 0x80000000, false},
    {"cursor hot spot y 32768", CURSOR + MOVED + 20, 32768, false},
    {"cursor width 32768", CURSOR + MOVED + 24, 32768, false},
    {"cursor rows 33", CURSOR + MOVED + 28, 33, false},
    {"cursor rows -7 as the pattern call stores it", CURSOR + MOVED + 28, neg(-7), true},
    {"cursor origin x 2147483647", CURSOR + MOVED + 32, 0x7FFFFFFF, false},
    {"cursor origin y -32769", CURSOR + MOVED + 36, neg(-32769), false},
    {"cursor colour any value", CURSOR + MOVED + 40, 0xFFFFFFFF, true},
    {"cursor blink 65536", CURSOR + MOVED + 44, 0x10000, false},
    // pointer
    {"pointer x 2147483647", POINTER_X + MOVED, 0x7FFFFFFF, false},
    {"pointer y -32769", POINTER_Y + MOVED, neg(-32769), false},
    {"pointer x -32768 before a field clamps it", POINTER_X + MOVED, neg(-32768), true},
    {"pointer signal 65536", POINTER_SIGNAL + MOVED, 0x10000, false},
    {"pointer-signal pid 0", POINTER_PID + MOVED, 0, false},
    {"last button 1 2", BUTTON1 + MOVED, 2, false},
    {"last button 2 -1", BUTTON2 + MOVED, neg(-1), false},
};

class VideoStateDamageTest : public VideoStateTest, public ::testing::WithParamInterface<damage_case> {};

TEST_P(VideoStateDamageTest, ABadValueFailsTheLoadAndNothingBreaks) {
    const damage_case& c = GetParam();
    std::vector<u8> bytes = small_state();
    // 1704 + 116 = 1820 confirms the tables sit where FCT1, LCT1 and MOVED put them.
    ASSERT_EQ(bytes.size(), EMPTY_PAYLOAD + MOVED);
    put_word(bytes, c.offset, c.value);
    // The reset releases small_state's own tables, so only the patched bytes decide what the load
    // builds.
    video_reset();
    log_capture capture;
    const i32 error = load_chunk(bytes);
    const std::string log = capture.text();
    // A refused load answers 1 and writes a line with the save-state prefix; an accepted one logs
    // nothing of the kind.
    EXPECT_EQ(error, c.loads ? 0 : 1);
    EXPECT_EQ(log.find("save state: video") != std::string::npos, !c.loads) << log;
    checked_slots();
    // The display goes on from whatever the load left.
    video_field();
    video_field();
}

INSTANTIATE_TEST_SUITE_P(Values, VideoStateDamageTest, ::testing::ValuesIn(damage_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// The largest tables a create makes, each alone in slot 1, with a size one
// beyond them that the bytes after the table still cover.
constexpr size_t LCT1_ALONE = 4 * FCT_SLOTS + 4;
struct oversize_case {
    const char* what;
    bool lct;  // else an FCT
    size_t offset;  // of the patched header word, in slot 1
    u32 value;
};
void PrintTo(const oversize_case& c, std::ostream* os) { *os << c.what; }

// The FCT stands alone at FCT1; the LCT, with every FCT slot empty, sits after 32 empty FCT words
// and LCT slot 0's word.
const oversize_case oversize_cases[] = {
    {"FCT length 32768", false, FCT1 + 8, 32768},
    {"LCT lines 32768", true, LCT1_ALONE + 8, 32768},
    {"LCT of 32767 rows in line mode 0", true, LCT1_ALONE + 12, 0},
};

class VideoStateOversizeTest : public VideoStateTest, public ::testing::WithParamInterface<oversize_case> {};

TEST_P(VideoStateOversizeTest, IsRefusedEvenWhenTheStreamHoldsItsWords) {
    const oversize_case& c = GetParam();
    // Only the one largest table is created, in slot 1, so the patched offset hits its header.
    if (c.lct)
        new_lct(LCT_MAX_LINES, 1);
    else
        new_fct(FCT_MAX_LENGTH);
    std::vector<u8> bytes = save_chunk();
    // The unpatched bytes load, so the refusal below comes from the patched word alone; the table
    // this load leaves must then be released by the refused load.
    ASSERT_EQ(load_chunk(bytes), 0);
    put_word(bytes, c.offset, c.value);
    log_capture capture;
    EXPECT_EQ(load_chunk(bytes), 1);
    // The log names the refused size field.
    EXPECT_NE(capture.text().find(c.lct ? "LCT lines" : "FCT length"), std::string::npos);
    EXPECT_EQ(checked_slots(), std::vector<i32>{});
}

INSTANTIATE_TEST_SUITE_P(Tables, VideoStateOversizeTest, ::testing::ValuesIn(oversize_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(VideoStateTest, ARefusedTableAndEverySlotAfterItAreLeftEmpty) {
    std::vector<u8> bytes = small_state();
    put_word(bytes, FCT1 + 8, 32768);
    // There is no reset after small_state, so its tables and these two are all in place before the
    // refused load, which must release every one.
    new_fct(3);
    new_lct(3, 1);
    ASSERT_EQ(load_chunk(bytes), 1);
    EXPECT_EQ(checked_slots(), std::vector<i32>{});
}

TEST_F(VideoStateTest, ADamagedStateIsReportedInOneLine) {
    std::vector<u8> bytes = small_state();
    put_word(bytes, PLANE_A + MOVED + 36, 4);
    put_word(bytes, CURSOR + MOVED, 2);
    put_word(bytes, POINTER_PID + MOVED, 0);
    log_capture capture;
    EXPECT_EQ(load_chunk(bytes), 1);
    const std::string log = capture.text();
    // The CLUT bank comes before the cursor and pointer in the chunk, so only that first fault is
    // reported, in exactly one line.
    EXPECT_EQ(log, "save state: video CLUT bank is 4, outside 0..3\n");
}

// ---- states that end early ----

TEST_F(VideoStateTest, EveryCutOfASmallStateFailsWithConsistentTables) {
    const std::vector<u8> whole = small_state();
    // Every prefix of the 1820 bytes, from empty to one byte short, must fail.
    for (size_t size = 0; size < whole.size(); size++) {
        SCOPED_TRACE(size);
        video_reset();
        new_fct(6);  // replaced whatever the cut
        ASSERT_EQ(load_chunk(std::vector<u8>(whole.begin(), whole.begin() + (long)size)), 1);
        const std::vector<i32> used = checked_slots();
        // FCT 1 is whole from byte 48 on, LCT 1 from byte 252.
        std::vector<i32> expected;
        // 4 + 44 = 48 ends FCT 1, and 172 + 16 + 64 = 252 ends LCT 1.
        if (size >= 48) expected.push_back(1);
        if (size >= 252) expected.push_back(101);
        ASSERT_EQ(used, expected);
        // A display left by a cut load must still run a field.
        video_field();
    }
}

TEST_F(VideoStateTest, AStateEndingAfterItsTablesLoadsTheRestAsZero) {
    const std::vector<u8> whole = small_state();
    video_reset();
    // 384 + MOVED ends the tables exactly, before the exec ids. The load fails, yet it keeps both
    // tables and leaves zero in every field after them, even a pid of 0, which the damage cases
    // refuse in a whole state.
    ASSERT_EQ(load_chunk(std::vector<u8>(whole.begin(), whole.begin() + 384 + MOVED)), 1);
    EXPECT_EQ(checked_slots(), (std::vector<i32>{1, 101}));
    EXPECT_EQ(fct_table[1].instr[0], 0xC0000101u);
    EXPECT_EQ(exec_fct[0], 0);
    EXPECT_EQ(line_signal_countdown, 0);
    EXPECT_EQ(line_signal_pid, 0);
    EXPECT_EQ(video_chip.plane[0].icf, 0u);
    EXPECT_EQ(cursor.shown, 0);
    EXPECT_EQ(pointer_x, 0);
    EXPECT_EQ(pointer_signal_pid, 0);
}

TEST_F(VideoStateTest, AFullStateCutInItsFrameFails) {
    const std::vector<u8> whole = save_chunk(1);
    // One byte short of the frame is enough to fail.
    EXPECT_EQ(load_chunk(std::vector<u8>(whole.begin(), whole.end() - 1), 1), 1);
    // A full load of a state saved without the frame runs past its end.
    EXPECT_EQ(load_chunk(save_chunk(0), 1), 1);
}

}  // namespace

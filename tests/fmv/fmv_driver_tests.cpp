// The MV and MA drivers: every code of the set-status and get-status
// tables, the start and stop of a play, the info block (also when the
// 68000 heap has no room for it) and the event rule.
#include <functional>

#include "tests/core/param_name.h"
#include "tests/fmv/fmv_test_support.h"
#include "tests/log_capture.h"

namespace {

// One row of the set-status table: the path kind (0 for MV, nonzero for MA), the code, the values
// loaded into d3 and d4 before the call, and a check on the driver state run after it.
struct setstat_case {
    const char* what;
    int is_ma;
    u16 code;
    u32 d3, d4;
    std::function<void()> check;
};

// The rows show how the driver splits its registers. 0xAB123456 keeps 0x123456. 0xFFF60003 gives x
// -10 from the signed high word and y 3 from the low word. d4 0x02C0FF00 gives width 0x2C0 = 704
// and rows 0xFF00 = -256.
const setstat_case setstat_cases[] = {
    {"MV background colour keeps 24 bits", 0, 0x101, 0xAB123456, 0,
     [] {
         EXPECT_EQ(fmv_video.background, 0x123456u);
         EXPECT_EQ(fmv_video.plane_dirty, 1);
     }},
    {"MV hide", 0, 0x107, 0, 0,
     [] {
         EXPECT_EQ(fmv_video.shown, 0);
         EXPECT_EQ(fmv_video.plane_dirty, 1);
     }},
    {"MV show", 0, 0x112, 0, 0,
     [] {
         EXPECT_EQ(fmv_video.shown, 1);
         EXPECT_EQ(fmv_video.plane_dirty, 1);
     }},
    {"MV window position is signed", 0, 0x10F, 0xFFF60003, 0,
     [] {
         EXPECT_EQ(fmv_video.dest_x, -10);
         EXPECT_EQ(fmv_video.dest_y, 3);
     }},
    {"MV source window is signed", 0, 0x114, 0x0004FFFE, 0x02C0FF00,
     [] {
         EXPECT_EQ(fmv_video.src_x, 4);
         EXPECT_EQ(fmv_video.src_y, -2);
         EXPECT_EQ(fmv_video.src_width, 704);
         EXPECT_EQ(fmv_video.src_rows, -256);
     }},
    {"MV event mask keeps the low word", 0, 0x113, 0x1234C812, 0,
     [] { EXPECT_EQ(fmv_video.ch.event_mask, 0xC812u); }},
    {"MV close stops and closes", 0, 0x103, 0, 0,
     [] {
         EXPECT_EQ(fmv_video.ch.open, 0);
         EXPECT_EQ(fmv_video.ch.playing, 0);
         EXPECT_EQ(fmv_video.ch.bits, nullptr);
     }},
    {"MV abort stops", 0, 0x100, 0, 0,
     [] {
         EXPECT_EQ(fmv_video.ch.playing, 0);
         EXPECT_EQ(fmv_video.ch.open, 1);
     }},
    {"MV stop", 0, 0x110, 0, 0,
     [] {
         EXPECT_EQ(fmv_video.ch.playing, 0);
         EXPECT_EQ(fmv_video.ch.bits, nullptr);
     }},
    {"MV 10C changes nothing", 0, 0x10C, 0xFFFFFFFF, 0, [] { EXPECT_EQ(fmv_video.ch.playing, 1); }},
    {"MV 111 changes nothing", 0, 0x111, 0xFFFFFFFF, 0, [] { EXPECT_EQ(fmv_video.ch.playing, 1); }},
    {"MA attenuation one byte per route", 1, 0x120, 0x01028004, 0,
     [] {
         // The bytes of 0x01028004, from the top down, land in ll, lr, rr and rl, so the 0x80 byte
         // becomes 128 in rr.
         EXPECT_EQ(fmv_audio.atten_ll, 1);
         EXPECT_EQ(fmv_audio.atten_lr, 2);
         EXPECT_EQ(fmv_audio.atten_rr, 128);
         EXPECT_EQ(fmv_audio.atten_rl, 4);
     }},
    {"MA event mask", 1, 0x126, 0xFFFF8008, 0, [] { EXPECT_EQ(fmv_audio.ch.event_mask, 0x8008u); }},
    {"MA stop empties the ring", 1, 0x125, 0, 0,
     [] {
         EXPECT_EQ(fmv_audio.ch.playing, 0);
         EXPECT_EQ(fmv_ring_fill(), 0);
     }},
    {"MA abort", 1, 0x11E, 0, 0, [] { EXPECT_EQ(fmv_audio.ch.playing, 0); }},
    {"MA close empties the ring at once", 1, 0x11F, 0, 0,
     [] {
         EXPECT_EQ(fmv_audio.ch.open, 0);
         EXPECT_EQ(fmv_ring_fill(), 0);
         EXPECT_EQ(fmv_audio.ch.bits, nullptr);
     }},
};

// The fixture gives each row fresh driver state, and the parameter carries the row.
class FmvSetstatTable : public fmv_test, public ::testing::WithParamInterface<setstat_case> {};

// Every listed code must answer 0 and leave the effect its row's check expects.
TEST_P(FmvSetstatTable, AnswersSuccessWithItsEffect) {
    const setstat_case& c = GetParam();
    // Both paths are opened and both plays started first, so close can be seen to clear open,
    // abort to keep it, and stop to drop the bit buffer.
    fmv_getstat(0, 0x130);
    fmv_getstat(1, 0x138);
    mv_play(0x1000);
    ma_play(0x2000);
    // One pushed sample makes the ring non-empty, so a fill of zero after MA stop or close shows
    // the ring was emptied.
    fmv_audio_push(0.5f, 0.5f);
    // This is cleared so a row expecting plane_dirty 1 sees the call under test set it, not the
    // earlier open.
    fmv_video.plane_dirty = 0;
    m68k.d[3] = c.d3;
    m68k.d[4] = c.d4;
    log_capture log;
    EXPECT_EQ(fmv_setstat(c.is_ma, c.code), 0);
    c.check();
    // A code in the table is handled, so it must not produce an unknown-code log line.
    EXPECT_EQ(log.count("fmv: unknown"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, FmvSetstatTable, ::testing::ValuesIn(setstat_cases),
                         [](const ::testing::TestParamInfo<setstat_case>& info) { return param_name(info.param.what); });

// The getstat field picks fmv_getstat over fmv_setstat. The line field is the log text expected,
// and the result field is the answer expected.
struct unknown_case {
    const char* what;
    int is_ma;
    u16 code;
    int getstat;
    const char* line;
    int result;
};

// Unknown set-status codes still answer 0, while unknown get-status codes answer 208. The line
// names the path kind the call came in on, the code in lowercase hex, d2, and for set-status also
// d3. A play or open code arriving on the other kind's path counts as unknown.
const unknown_case unknown_cases[] = {
    {"MV setstat 102", 0, 0x102, 0, "fmv: unknown MV setstat 102 (d2 7 d3 9)", 0},
    {"MA play code on an MV path", 0, 0x124, 0, "fmv: unknown MV setstat 124 (d2 7 d3 9)", 0},
    {"MV play code on an MA path", 1, 0x10E, 0, "fmv: unknown MA setstat 10e (d2 7 d3 9)", 0},
    {"MV getstat 132", 0, 0x132, 1, "fmv: unknown MV getstat 132 (d2 7)", 208},
    {"MA open on an MV path", 0, 0x138, 1, "fmv: unknown MV getstat 138 (d2 7)", 208},
    {"MV info on an MA path", 1, 0x131, 1, "fmv: unknown MA getstat 131 (d2 7)", 208},
};

class FmvUnknownCodes : public fmv_test, public ::testing::WithParamInterface<unknown_case> {};

TEST_P(FmvUnknownCodes, AreLoggedAndAnsweredAsTheTableSays) {
    const unknown_case& c = GetParam();
    m68k.d[2] = 7;
    m68k.d[3] = 9;
    log_capture log;
    const int r = c.getstat ? fmv_getstat(c.is_ma, c.code) : fmv_setstat(c.is_ma, c.code);
    EXPECT_EQ(r, c.result);
    EXPECT_TRUE(log.has(c.line));
    // An unknown code must not take the info block or start either play.
    EXPECT_EQ(fmv_video.info_block, 0u);
    EXPECT_EQ(fmv_audio.ch.playing + fmv_video.ch.playing, 0);
}

// A game that polls an unknown code gets its answer every time, but the line
// only once; the reset lets it through again.
TEST_P(FmvUnknownCodes, PolledAThousandTimesAreLoggedOnceUntilTheReset) {
    const unknown_case& c = GetParam();
    m68k.d[2] = 7;
    m68k.d[3] = 9;
    auto call = [&] { return c.getstat ? fmv_getstat(c.is_ma, c.code) : fmv_setstat(c.is_ma, c.code); };
    log_capture log;
    // ASSERT ends the loop at the first wrong answer instead of reporting up to a thousand
    // failures.
    for (int i = 0; i < 1000; i++) ASSERT_EQ(call(), c.result);
    EXPECT_EQ(log.count("fmv: unknown"), 1u);
    // After the reset the same code is logged again, so the count goes from 1 to 2.
    fmv_reset();
    call();
    EXPECT_EQ(log.count("fmv: unknown"), 2u);
    EXPECT_TRUE(log.has(c.line));
}

INSTANTIATE_TEST_SUITE_P(Table, FmvUnknownCodes, ::testing::ValuesIn(unknown_cases),
                         [](const ::testing::TestParamInfo<unknown_case>& info) { return param_name(info.param.what); });

using FmvDriver = fmv_test;

// A code is reported by all its 16 bits: codes that share their low byte
// are reports of their own, on each path kind and in each direction.
TEST_F(FmvDriver, UnknownCodesSharingALowByteAreReportedApart) {
    // Eleven calls give nine lines: the repeated 0x102 and 0x132 are logged once each, in
    // first-call order, and 0x2 is printed as 2.
    m68k.d[2] = 7;
    m68k.d[3] = 9;
    log_capture log;
    for (u16 code : {0x102, 0x202, 0x2, 0x102}) fmv_setstat(0, code);
    for (u16 code : {0x121, 0x221}) fmv_setstat(1, code);
    for (u16 code : {0x132, 0x232, 0x132}) fmv_getstat(0, code);
    for (u16 code : {0x139, 0x239}) fmv_getstat(1, code);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "fmv: unknown MV setstat 102 (d2 7 d3 9)",
                               "fmv: unknown MV setstat 202 (d2 7 d3 9)",
                               "fmv: unknown MV setstat 2 (d2 7 d3 9)",
                               "fmv: unknown MA setstat 121 (d2 7 d3 9)",
                               "fmv: unknown MA setstat 221 (d2 7 d3 9)",
                               "fmv: unknown MV getstat 132 (d2 7)",
                               "fmv: unknown MV getstat 232 (d2 7)",
                               "fmv: unknown MA getstat 139 (d2 7)",
                               "fmv: unknown MA getstat 239 (d2 7)",
                           }));
}

// Open answers 1 in d0, sets the background to 0x101010 and hides the plane, and leaves the
// running play alone.
TEST_F(FmvDriver, MvOpenResetsBackgroundAndHidesEvenWhilePlaying) {
    fmv_video.background = 0x123456;
    fmv_video.shown = 1;
    mv_play(0x1000);
    EXPECT_EQ(fmv_getstat(0, 0x130), 0);
    EXPECT_EQ(m68k.d[0], 1u);
    EXPECT_EQ(fmv_video.ch.open, 1);
    EXPECT_EQ(fmv_video.shown, 0);
    EXPECT_EQ(fmv_video.background, 0x101010u);
    EXPECT_EQ(fmv_video.ch.playing, 1);
}

// MA open sets the straight routes ll and rr to 0 and the cross routes to 128, whatever was there
// before.
TEST_F(FmvDriver, MaOpenSetsStraightStereo) {
    fmv_audio.atten_ll = 9;
    EXPECT_EQ(fmv_getstat(1, 0x138), 0);
    EXPECT_EQ(m68k.d[0], 1u);
    EXPECT_EQ(fmv_audio.ch.open, 1);
    EXPECT_EQ(fmv_audio.atten_ll, 0);
    EXPECT_EQ(fmv_audio.atten_rr, 0);
    EXPECT_EQ(fmv_audio.atten_lr, 128);
    EXPECT_EQ(fmv_audio.atten_rl, 128);
}

// The second argument of mv_play is the status-word address. Play clears the word at 0x3000,
// records the list head, the address and fmv_test_pid, and attaches a bit buffer of 0x40000 bytes.
TEST_F(FmvDriver, PlayClearsTheStatusWordAndRemembersTheRequest) {
    m68k_write16(0x3000, 0xFFFF);
    fmv_test_pid = 9;
    mv_play(0x1000, 0x3000);
    EXPECT_EQ(m68k_read16(0x3000), 0);
    EXPECT_EQ(fmv_video.ch.pcl_head, 0x1000u);
    EXPECT_EQ(fmv_video.ch.status_addr, 0x3000u);
    EXPECT_EQ(fmv_video.ch.pid, 9);
    ASSERT_NE(fmv_video.ch.bits, nullptr);
    EXPECT_EQ(fmv_video.ch.bits->capacity, 0x40000u);
    EXPECT_EQ(fmv_video.ch.bits->mode, 2u);
}

// A second play empties the buffer to length 0, clears the first-picture, input-ended and started
// flags, and takes the new list head 0x1100.
TEST_F(FmvDriver, ASecondPlayDropsTheOldDataAndAllowsANewFirstPicture) {
    mv_play(0x1000);
    feed(fmv_video.ch, {1, 2, 3});
    fmv_video.first_picture_seen = 1;
    fmv_video.ch.input_ended = 1;
    fmv_video.ch.started = 1;
    mv_play(0x1100);
    EXPECT_EQ(fmv_video.ch.bits->length, 0u);
    EXPECT_EQ(fmv_video.first_picture_seen, 0);
    EXPECT_EQ(fmv_video.ch.input_ended, 0);
    EXPECT_EQ(fmv_video.ch.started, 0);
    EXPECT_EQ(fmv_video.ch.pcl_head, 0x1100u);
}

// The sync path is the signed low word: 0x1234FFFF gives -1 with its high word ignored, and 3
// gives 3.
TEST_F(FmvDriver, MaPlayTakesTheSignedSyncPath) {
    ma_play(0x2000, 0, 0x1234FFFF);
    EXPECT_EQ(fmv_audio.sync_path, -1);
    ma_play(0x2000, 0, 0x00000003);
    EXPECT_EQ(fmv_audio.sync_path, 3);
}

// Stop (0x110) leaves the last picture, the picture count of 7, the event mask and the open flag
// as they were.
TEST_F(FmvDriver, VideoStopKeepsPictureWindowAndMask) {
    fmv_getstat(0, 0x130);
    mv_play(0x1000);
    fmv_video.ch.event_mask = 0x8010;
    fmv_video.picture = static_cast<u32*>(calloc(4, 4));
    fmv_video.picture_width = fmv_video.picture_height = 2;
    fmv_video.pictures = 7;
    EXPECT_EQ(fmv_setstat(0, 0x110), 0);
    EXPECT_NE(fmv_video.picture, nullptr);
    EXPECT_EQ(fmv_video.pictures, 7u);
    EXPECT_EQ(fmv_video.ch.event_mask, 0x8010u);
    EXPECT_EQ(fmv_video.ch.open, 1);
}

// The first call takes a block from the heap at 0x150000. Offsets 18 and 20 hold twice the picture
// width and height, so 352 x 240 reads as 704 x 480. A later call returns the same block with the
// sizes refreshed. The other bytes of the first 64 stay zero.
TEST_F(FmvDriver, InfoBlockIsTakenOnceAndHoldsTheDoubledSize) {
    m68k.d[0] = 0;
    EXPECT_EQ(fmv_getstat(0, 0x131), 0);
    const u32 block = m68k.a[0];
    EXPECT_EQ(block, 0x150000u);
    EXPECT_EQ(m68k_read16(block + 18), 0);
    EXPECT_EQ(m68k_read16(block + 20), 0);
    fmv_video.picture_width = 352;
    fmv_video.picture_height = 240;
    m68k.a[0] = 0;
    EXPECT_EQ(fmv_getstat(0, 0x131), 0);
    EXPECT_EQ(m68k.a[0], block);
    EXPECT_EQ(m68k_read16(block + 18), 704);
    EXPECT_EQ(m68k_read16(block + 20), 480);
    for (u32 i = 0; i < 64; i++) {
        if (i < 18 || i >= 22) {
            EXPECT_EQ(m68k_read8(block + i), 0) << i;
        }
    }
}

TEST_F(FmvDriver, InfoBlockBeforeAPictureAsksTheDecoder) {
    mv_play(0x1000);
    feed(fmv_video.ch, fake_video_header(176, 120, 25));
    fmv_video.decoder = mpv_create(fmv_video.ch.bits, 0);
    EXPECT_EQ(fmv_getstat(0, 0x131), 0);
    EXPECT_EQ(m68k_read16(m68k.a[0] + 18), 0);  // no header decoded yet
    // Until mpv_has_header has read the header the sizes read 0. After it, the header made by
    // fake_video_header(176, 120, 25) reports as 352 by 240.
    mpv_has_header(fmv_video.decoder);
    EXPECT_EQ(fmv_getstat(0, 0x131), 0);
    EXPECT_EQ(m68k_read16(m68k.a[0] + 18), 352);
    EXPECT_EQ(m68k_read16(m68k.a[0] + 20), 240);
}

// With fmv_test_heap_next at 0 the allocation fails. The answer is 207, a0 keeps its value, no
// block is recorded and nothing is written at offset 18 from address 0. Once the heap has room the
// next call succeeds at 0x160000.
TEST_F(FmvDriver, InfoBlockWithoutHeapRoomAnswersMemfulAndWritesNothing) {
    fmv_test_heap_next = 0;
    m68k.a[0] = 0x123456;
    EXPECT_EQ(fmv_getstat(0, 0x131), 207);
    EXPECT_EQ(m68k.a[0], 0x123456u);
    EXPECT_EQ(fmv_video.info_block, 0u);
    EXPECT_EQ(m68k_read16(18), 0);
    fmv_test_heap_next = 0x160000;
    EXPECT_EQ(fmv_getstat(0, 0x131), 0);
    EXPECT_EQ(m68k.a[0], 0x160000u);
}

// fmv_mv_path starts at -1, and only an open on an MV path (first argument 0) sets it. MA opens
// before and after leave it at 3.
TEST_F(FmvDriver, OpenPathNotesOnlyMvPaths) {
    EXPECT_EQ(fmv_mv_path, -1);
    fmv_note_open_path(1, 4);
    EXPECT_EQ(fmv_mv_path, -1);
    fmv_note_open_path(0, 3);
    fmv_note_open_path(1, 5);
    EXPECT_EQ(fmv_mv_path, 3);
}

// In each row, the sent field is the single call expected in fmv_test_calls.
struct event_case {
    const char* what;
    u32 mask;
    u32 event;
    const char* sent;  // "" for none
};

// An event is sent only when its bit is in the mask and the mask also has high bits set. The value
// sent joins those high bits with the event, so 0xC802 with event 2 sends 0xC802, and 0x801A with
// event 16 sends 0x8010. A mask of 0x0002 or 0xF800 sends nothing for event 2.
const event_case event_cases[] = {
    {"first picture without a signal base", 0x0002, 2, ""},
    {"first picture with a base", 0xC802, 2, "signal 5 c802"},
    {"video end with a base", 0x8010, 16, "signal 5 8010"},
    {"video end not selected", 0x8002, 16, ""},
    {"audio end", 0x0808, 8, "signal 5 808"},
    {"every event selected, base only bit 15", 0x801A, 16, "signal 5 8010"},
    {"a base without events", 0xF800, 2, ""},
};

class FmvEventRule : public fmv_test, public ::testing::WithParamInterface<event_case> {};

TEST_P(FmvEventRule, SendsBaseOrEventToThePlayer) {
    const event_case& c = GetParam();
    // The zero-initialised channel leaves only the pid and the mask to steer the rule. The pid 5
    // appears in every expected call.
    fmv_channel ch{};
    ch.pid = 5;
    ch.event_mask = c.mask;
    fmv_signal_event(&ch, c.event);
    if (*c.sent) {
        EXPECT_EQ(fmv_test_calls, std::vector<std::string>{c.sent});
    } else {
        EXPECT_TRUE(fmv_test_calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FmvEventRule, ::testing::ValuesIn(event_cases),
                         [](const ::testing::TestParamInfo<event_case>& info) { return param_name(info.param.what); });

}  // namespace

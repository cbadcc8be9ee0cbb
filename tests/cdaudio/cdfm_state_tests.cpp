// The "CDFM" save-state chunk: its 216-byte layout, a round trip of open
// paths and a play in progress to the same bytes and the same play, and
// loads of damaged values (file indices outside the disc's table, plays
// naming no open path or the wrong sector count) and of cut-short chunks.
#include <cstdlib>
#include <cstring>

#include "state/state.h"
#include "tests/cdaudio/cdfm_test_support.h"
#include "tests/core/param_name.h"
#include "tests/state/chunk_bytes.h"

namespace {

constexpr size_t PAYLOAD = 216;
constexpr size_t PLAY = 16 * 12;  // the play state after the 16 path records
constexpr size_t PLAYING = PLAY, PATH = PLAY + 4, SECTOR = PLAY + 12, END_SECTOR = PLAY + 16;

std::vector<u8> save_chunk() { return chunk_save(cdfm_sync_state); }
i32 load_chunk(std::vector<u8> bytes) { return chunk_load(std::move(bytes), cdfm_sync_state); }
u32 word_at(const std::vector<u8>& bytes, size_t offset) { return chunk_word(bytes, offset); }
void put_word(std::vector<u8>& bytes, size_t offset, u32 v) { chunk_put_word(bytes, offset, v); }
size_t record(int path, int field) { return (size_t)path * 12 + (size_t)field * 4; }

class CdfmStateTest : public CdfmTest {
protected:
    // Three files; "b" is the one played, 3 sectors long.
    void SetUp() override {
        CdfmTest::SetUp();
        mkdisc_image image;
        mkdisc_add_file(image, MKDISC_ROOT, "a", std::vector<u8>(100, 1));
        mkdisc_add_sectors(image, MKDISC_ROOT, "b",
                           {rt_sector(MKDISC_SM_DATA, 1, 1), rt_sector(MKDISC_SM_DATA, 1, 2),
                            rt_sector(MKDISC_SM_DATA, 1, 3)},
                           MKDISC_ATTR_FILE, 1);
        mkdisc_add_file(image, MKDISC_ROOT, "c", std::vector<u8>(5000, 3));
        use_disc(image);
    }
    // Paths 0 "c" at 4,000, 1 free, 2 "b" playing from sector 1, 3 "a".
    void busy() {
        ASSERT_EQ(cdfm_open("c", 1), 0);
        ASSERT_EQ(cdfm_open("a", 1), 1);
        ASSERT_EQ(cdfm_open("b", 1), 2);
        ASSERT_EQ(cdfm_open("a", 1), 3);
        cdfm_close(1);
        cdfm_set_pos(0, 4000);
        cdfm_set_pos(2, 2048);
        cdfm_test_pid = 5;
        put_pcb(0x2000, {.chan = 0});
        ASSERT_EQ(play(2, 0x2000), 0);
        ticks(1);
    }
};

TEST_F(CdfmStateTest, AFreshManagerSavesSixteenEmptyRecordsAndAnIdlePlay) {
    std::vector<u8> bytes = save_chunk();
    ASSERT_EQ(bytes.size(), PAYLOAD);
    for (int p = 0; p < 16; p++) {
        EXPECT_EQ(word_at(bytes, record(p, 0)), 0u) << p;
        EXPECT_EQ(word_at(bytes, record(p, 1)), 0xFFFFFFFFu) << p;
        EXPECT_EQ(word_at(bytes, record(p, 2)), 0u) << p;
    }
    for (size_t i = PLAY; i < PAYLOAD; i++) EXPECT_EQ(bytes[i], 0u) << i;
}

TEST_F(CdfmStateTest, ABusyManagerLoadsBackToTheSameBytesAndPlayOn) {
    busy();
    std::vector<u8> saved = save_chunk();
    ASSERT_EQ(saved.size(), PAYLOAD);
    EXPECT_EQ(word_at(saved, record(0, 1)), 2u);  // "c" is the third file of the table
    EXPECT_EQ(word_at(saved, record(0, 2)), 4000u);
    EXPECT_EQ(word_at(saved, record(1, 0)), 0u);
    EXPECT_EQ(word_at(saved, record(1, 1)), 0xFFFFFFFFu);  // free: no file, whatever it held
    EXPECT_EQ(word_at(saved, record(1, 2)), 0u);
    EXPECT_EQ(word_at(saved, record(2, 1)), 1u);
    EXPECT_EQ(word_at(saved, PLAYING), 1u);
    EXPECT_EQ(word_at(saved, PATH), 2u);
    EXPECT_EQ(word_at(saved, SECTOR), 2u);
    EXPECT_EQ(word_at(saved, END_SECTOR), 3u);

    cdfm_init();
    ASSERT_EQ(load_chunk(saved), 0);
    EXPECT_EQ(save_chunk(), saved);
    EXPECT_EQ(cdfm_paths[0].file, disc_find_file("c"));
    EXPECT_EQ(cdfm_paths[3].file, disc_find_file("a"));
    EXPECT_EQ(cdfm_paths[1].in_use, 0);
    EXPECT_EQ(cdfm_play.pid, 5);
    EXPECT_EQ(cdfm_play.pcb, 0x2000u);
    // The loaded play reads its last sector and ends.
    ticks(2);
    EXPECT_EQ(cdfm_get_pos(2), 3u * 2048);
    EXPECT_EQ(calls(), "stopped; signal 5 64");
}

struct damage_case {
    const char* what;
    size_t offset;
    u32 value;
    i32 error;
    i32 in_use0;  // path 0 after the load
    bool file0;   // path 0 has a file
    i32 playing;
};

void PrintTo(const damage_case& c, std::ostream* os) { *os << c.what; }

const damage_case DAMAGE[] = {
    {"a file index beyond the table empties the path", record(0, 1), 3, 0, 1, false, 1},
    {"a file index far beyond the table empties the path", record(0, 1), 0x7FFFFFFF, 0, 1, false, 1},
    {"a negative file index empties the path", record(0, 1), (u32)-5, 0, 1, false, 1},
    {"a free path keeps no file", record(0, 0), 0, 0, 0, false, 1},
    {"an in-use word other than 1 counts as in use", record(0, 0), 7, 0, 1, true, 1},
    {"a play state of 2 is refused", PLAYING, 2, 1, 1, true, 0},
    {"a play of path 16 is refused", PATH, 16, 1, 1, true, 0},
    {"a play of path -1 is refused", PATH, (u32)-1, 1, 1, true, 0},
    {"a play of a free path is refused", PATH, 1, 1, 1, true, 0},
    {"a play with the wrong sector count is refused", END_SECTOR, 4, 1, 1, true, 0},
    {"a play far beyond any file is refused", SECTOR, 0x200001, 1, 1, true, 0},
    {"a play past its file's end loads and ends at the next step", SECTOR, 0x200000, 0, 1, true, 1},
    {"an idle play may name any path", PLAYING, 0, 0, 1, true, 0},
};

class CdfmDamageTest : public CdfmStateTest, public ::testing::WithParamInterface<damage_case> {};

TEST_P(CdfmDamageTest, LoadsOnlyWhatItCanTrust) {
    const damage_case& c = GetParam();
    busy();
    std::vector<u8> bytes = save_chunk();
    put_word(bytes, c.offset, c.value);
    if (c.offset == PLAYING && c.value == 0) put_word(bytes, PATH, 99);
    cdfm_init();
    cdfm_test_calls.clear();
    log_capture log;
    EXPECT_EQ(load_chunk(bytes), c.error);
    EXPECT_EQ(cdfm_paths[0].in_use, c.in_use0);
    EXPECT_EQ(cdfm_paths[0].file != nullptr, c.file0);
    EXPECT_EQ(cdfm_play.playing, c.playing);
    // Path 0 answers as its file or as an empty one, and never reaches past
    // the table.
    u32 done = 0;
    EXPECT_EQ(cdfm_get_size(0), c.file0 ? 5000u : 0u);
    EXPECT_EQ(cdfm_read(0, 0x1000, 10, &done), c.file0 ? 0 : 211);
    if (c.in_use0 && !c.file0) {
        EXPECT_EQ(log.count("cdfm: saved path 0 names file "), 1u);
    }
    ticks(3);
    if (c.offset == SECTOR && c.value == 0x200000) {
        EXPECT_EQ(calls(), "stopped; signal 5 64");
    }
    // What was loaded saves again as a sound state.
    if (!c.error) {
        std::vector<u8> again = save_chunk();
        EXPECT_EQ(word_at(again, record(0, 0)), (u32)c.in_use0);
        EXPECT_EQ(word_at(again, record(0, 1)), c.file0 ? 2u : 0xFFFFFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, CdfmDamageTest, ::testing::ValuesIn(DAMAGE),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(CdfmStateTest, AnEmptiedPathPlaysNothingAndCloses) {
    busy();
    std::vector<u8> bytes = save_chunk();
    put_word(bytes, record(2, 1), 50);  // the played file is not on this disc
    put_word(bytes, END_SECTOR, 0);
    cdfm_init();
    cdfm_test_calls.clear();
    ASSERT_EQ(load_chunk(bytes), 0);
    EXPECT_EQ(cdfm_play.playing, 1);
    ticks(1);
    EXPECT_EQ(calls(), "stopped; signal 5 64");
    cdfm_close(2);
    EXPECT_EQ(cdfm_open("b", 1), 1);
}

TEST_F(CdfmStateTest, ACutShortChunkFailsAtEveryLength) {
    busy();
    std::vector<u8> bytes = save_chunk();
    for (size_t n = 0; n < PAYLOAD; n++) {
        cdfm_init();
        EXPECT_EQ(load_chunk(std::vector<u8>(bytes.begin(), bytes.begin() + (long)n)), 1) << n;
        EXPECT_EQ(cdfm_play.playing, 0) << n;
        for (const cdfm_path& p : cdfm_paths)
            if (p.file) {
                EXPECT_GE(disc_file_index(p.file), 0) << n;
            }
    }
}

}  // namespace

// CD file paths: opening (not found, the 16 entries, the lowest free one),
// independent positions, reads across sectors and to the end of the file,
// positions beyond the size, copies that reach the end of 68000 memory,
// files whose sectors pass LSN 2^32, and the status codes of a CD-file path
// that go to the audio driver or are unknown.
#include <cstring>

#include "tests/cdaudio/cdfm_test_support.h"
#include "tests/core/param_name.h"

namespace {

// Every byte of the file "big" tells its own offset: byte k holds
// (k + k / 2,048) & 255, so a byte taken from the wrong sector or the wrong
// place in a sector shows.
u8 big_byte(u32 k) { return (u8)(k + k / 2048); }
constexpr u32 BIG_SIZE = 3 * 2048 + 500;

class CdfmPathTest : public CdfmTest {
protected:
    void SetUp() override {
        CdfmTest::SetUp();
        mkdisc_image image;
        std::vector<u8> big(BIG_SIZE);
        for (u32 k = 0; k < BIG_SIZE; k++) big[k] = big_byte(k);
        mkdisc_add_file(image, MKDISC_ROOT, "big", big);
        mkdisc_add_file(image, MKDISC_ROOT, "small", std::vector<u8>(10, 0x5A));
        use_disc(image);
    }
    // The bytes of "big" from offset on, as they must land in memory.
    static bool memory_holds_big(u32 address, u32 offset, u32 count) {
        for (u32 i = 0; i < count; i++)
            if (m68k_memory[(address + i) & M68K_ADDRESS_MASK] != big_byte(offset + i)) return false;
        return true;
    }
};

struct read_case {
    const char* what;
    u32 start;  // position before the read
    u32 count;
    int result;
    u32 done;     // bytes done, or the untouched marker when the read fails
    u32 end_pos;  // position after
};

void PrintTo(const read_case& c, std::ostream* os) { *os << c.what; }

constexpr u32 UNTOUCHED = 0xDEADBEEF;

const read_case READS[] = {
    {"no bytes inside the file", 10, 0, 0, 0, 10},
    {"no bytes at the end", BIG_SIZE, 0, 211, UNTOUCHED, BIG_SIZE},
    {"100 bytes before a boundary for 300", 2048 - 100, 300, 0, 300, 2048 + 200},
    {"across three boundaries", 5, 3 * 2048, 0, 3 * 2048, 5 + 3 * 2048},
    {"past the end is cut to the bytes left", BIG_SIZE - 20, 1000, 0, 20, BIG_SIZE},
    {"the whole file from 0", 0, 0xFFFFFFFF, 0, BIG_SIZE, BIG_SIZE},
    {"at a position beyond the size", 0x80000000, 16, 211, UNTOUCHED, 0x80000000},
    {"at the largest position", 0xFFFFFFFF, 0xFFFFFFFF, 211, UNTOUCHED, 0xFFFFFFFF},
};

class CdfmReadTest : public CdfmPathTest, public ::testing::WithParamInterface<read_case> {};

TEST_P(CdfmReadTest, CopiesTheUserDataFromThePosition) {
    const read_case& c = GetParam();
    int path = cdfm_open("big", 1);
    ASSERT_EQ(path, 0);
    EXPECT_EQ(cdfm_set_pos(path, c.start), 0);
    u32 done = UNTOUCHED;
    constexpr u32 AT = 0x40000;
    const u32 after = c.result ? 0 : c.done;
    m68k_write8(AT + after, 0xEE);  // the byte after the copy stays
    EXPECT_EQ(cdfm_read(path, AT, c.count, &done), c.result);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(cdfm_get_pos(path), c.end_pos);
    if (c.result == 0) {
        EXPECT_TRUE(memory_holds_big(AT, c.start, c.done));
    }
    EXPECT_EQ(m68k_read8(AT + after), 0xEEu);
}

INSTANTIATE_TEST_SUITE_P(Reads, CdfmReadTest, ::testing::ValuesIn(READS),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(CdfmPathTest, AReadPastTheEndIsCutAndTheNextAnswersEndOfFile) {
    int path = cdfm_open("small", 1);
    u32 done = 0;
    EXPECT_EQ(cdfm_read(path, 0x1000, 64, &done), 0);
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(m68k_read8(0x1009), 0x5Au);
    EXPECT_EQ(m68k_read8(0x100A), 0u);
    EXPECT_EQ(cdfm_read(path, 0x1000, 64, &done), 211);
    EXPECT_EQ(cdfm_get_size(path), 10u);
}

TEST_F(CdfmPathTest, ACopyReachingTheEndOfMemoryGoesOnAtAddressZero) {
    int path = cdfm_open("big", 1);
    u32 done = 0;
    // A start above 24 bits is reduced first; 256 bytes fit below the end.
    const u32 start = 0x7FFFFF00;
    EXPECT_EQ(cdfm_read(path, start, 600, &done), 0);
    EXPECT_EQ(done, 600u);
    EXPECT_TRUE(memory_holds_big(0xFFFF00, 0, 600));
    EXPECT_EQ(m68k_memory[344], 0u);  // 256 bytes at the end, 344 from 0
    for (size_t i = M68K_MEMORY_SIZE; i < M68K_MEMORY_ALLOC; i++) EXPECT_EQ(m68k_memory[i], 0u) << i;
}

TEST_F(CdfmPathTest, OpeningTheSameFileTwiceGivesIndependentPositions) {
    int a = cdfm_open("BIG", 1), b = cdfm_open("big", 2);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    u32 done = 0;
    cdfm_read(a, 0x1000, 3000, &done);
    EXPECT_EQ(cdfm_get_pos(a), 3000u);
    EXPECT_EQ(cdfm_get_pos(b), 0u);
    cdfm_read(b, 0x2000, 1, &done);
    EXPECT_EQ(m68k_read8(0x2000), big_byte(0));
}

TEST_F(CdfmPathTest, SixteenPathsAtMostAndTheLowestFreeOneIsNext) {
    for (int i = 0; i < CDFM_PATH_COUNT; i++) EXPECT_EQ(cdfm_open("small", 1), i);
    {
        log_capture log;
        EXPECT_EQ(cdfm_open("small", 1), -1);
        EXPECT_TRUE(log.lines().empty());
    }
    cdfm_close(5);
    EXPECT_EQ(cdfm_open("big", 1), 5);
    EXPECT_EQ(cdfm_get_size(5), BIG_SIZE);
    EXPECT_EQ(cdfm_open("big", 1), -1);
}

TEST_F(CdfmPathTest, AMissingNameIsLoggedAndOpensNothing) {
    log_capture log;
    EXPECT_EQ(cdfm_open("nosuch", 1), -1);
    EXPECT_TRUE(log.has("cdfm: file 'nosuch' not found"));
    EXPECT_EQ(cdfm_open("small", 1), 0);
}

TEST_F(CdfmPathTest, AFreedOrUnknownPathReadsAsAnEmptyFile) {
    int path = cdfm_open("big", 1);
    cdfm_close(path);
    cdfm_paths[path].file = nullptr;  // as a loaded state can leave it
    u32 done = UNTOUCHED;
    for (int p : {path, -1, CDFM_PATH_COUNT}) {
        EXPECT_EQ(cdfm_read(p, 0x1000, 10, &done), 211) << p;
        EXPECT_EQ(cdfm_get_size(p), 0u) << p;
        EXPECT_EQ(cdfm_set_pos(p, 5), 0) << p;
    }
    EXPECT_EQ(done, UNTOUCHED);
}

// A record whose file starts at the last 32-bit LSN: its second sector is
// sector 2^32, which does not exist; it must read as zeros and not as
// sector 0 of the disc (whose user data this image fills with 0xAA).
TEST_F(CdfmTest, SectorsBeyondLsn2To32ReadAsZerosNotFromTheDiscStart) {
    mkdisc_image image;
    mkdisc_add_record(image, MKDISC_ROOT, "far", 0xFFFFFFFF, 2 * 2048, MKDISC_ATTR_FILE);
    std::vector<u8> bytes = mkdisc_build(image);
    memset(user_data(bytes, 0), 0xAA, 2048);
    use_disc_bytes(bytes);
    int path = cdfm_open("far", 1);
    ASSERT_EQ(path, 0);
    memset(m68k_memory + 0x1000, 0x11, 4096);
    u32 done = 0;
    EXPECT_EQ(cdfm_read(path, 0x1000, 4096, &done), 0);
    EXPECT_EQ(done, 4096u);
    for (u32 i = 0; i < 4096; i++) ASSERT_EQ(m68k_memory[0x1000 + i], 0u) << i;
}

struct status_case {
    const char* what;
    bool set;  // setstat, else getstat
    u16 code;
    int result;
    const char* call;  // the stand-in call, "" for none
    const char* line;  // the log line, "" for none
};

void PrintTo(const status_case& c, std::ostream* os) { *os << c.what; }

const status_case STATUS_CODES[] = {
    {"getstat 3b to the audio driver", false, 0x3B, 55, "audio_getstat 3b", ""},
    {"getstat 3c to the audio driver", false, 0x3C, 55, "audio_getstat 3c", ""},
    {"getstat 3d to the audio driver", false, 0x3D, 55, "audio_getstat 3d", ""},
    {"getstat 3a unknown", false, 0x3A, 208, "", "cdfm: unknown getstat 3a"},
    {"getstat 2d unknown", false, 0x2D, 208, "", "cdfm: unknown getstat 2d"},
    {"setstat 3b to the audio driver", true, 0x3B, 55, "audio_setstat 3b", ""},
    {"setstat 3c to the audio driver", true, 0x3C, 55, "audio_setstat 3c", ""},
    {"setstat 3d to the audio driver", true, 0x3D, 55, "audio_setstat 3d", ""},
    {"setstat 33 ignored", true, 0x33, 0, "", "cdfm setstat 33 ignored"},
    {"setstat 36 ignored", true, 0x36, 0, "", "cdfm setstat 36 ignored"},
    {"setstat 37 ignored", true, 0x37, 0, "", "cdfm setstat 37 ignored"},
    {"setstat 38 ignored", true, 0x38, 0, "", "cdfm setstat 38 ignored"},
    {"setstat 39 ignored", true, 0x39, 0, "", "cdfm setstat 39 ignored"},
    {"setstat 34 unknown", true, 0x34, 208, "", "cdfm: unknown setstat 34"},
    {"setstat 1ff unknown", true, 0x1FF, 208, "", "cdfm: unknown setstat 1ff"},
};

class CdfmStatusTest : public CdfmPathTest, public ::testing::WithParamInterface<status_case> {};

TEST_P(CdfmStatusTest, AnswersOrHandsOn) {
    const status_case& c = GetParam();
    cdfm_test_audio_result = 55;
    int path = cdfm_open("big", 1);
    log_capture log;
    int r = c.set ? cdfm_setstat(path, c.code) : cdfm_getstat(c.code);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(calls(), c.call);
    std::vector<std::string> lines = log.lines();
    if (*c.line)
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    else
        EXPECT_TRUE(lines.empty());
    EXPECT_EQ(cdfm_get_pos(path), 0u);
    EXPECT_EQ(cdfm_play.playing, 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, CdfmStatusTest, ::testing::ValuesIn(STATUS_CODES),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(CdfmPathTest, SetStatus30SetsThePositionFromD2) {
    int path = cdfm_open("big", 1);
    m68k.d[2] = 0xFFFFFFF0;
    EXPECT_EQ(cdfm_setstat(path, 0x30), 0);
    EXPECT_EQ(cdfm_get_pos(path), 0xFFFFFFF0u);
    u32 done = 0;
    EXPECT_EQ(cdfm_read(path, 0x1000, 1, &done), 211);
}

}  // namespace

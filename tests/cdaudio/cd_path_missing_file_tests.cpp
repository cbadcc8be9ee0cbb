// A CD-file path that is open in a loaded state whose file the present disc
// lacks. The kernel's path table still names the path's CD file manager
// entry, so the entry stays open and answers as an empty file until the
// last path that names it is closed: its reads end, its status is that of
// an empty file, and a later open of another file never takes the entry,
// which would let the old path read that file. Made through the kernel's
// I$ calls: paths opened on the disc, the "CDFM" chunk captured, a disc
// without the file put in, the chunk loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "disc/disc.h"
#include "state/state.h"
#include "tests/cdaudio/audio_test_support.h"
#include "tests/core/param_name.h"
#include "tests/state/chunk_bytes.h"

namespace {

constexpr u32 NAME = 0x2000;
constexpr u32 BUFFER = 0x6000;
constexpr u16 SS_SIZE = 2, SS_POS = 5, SS_EOF = 6;

class CdPathMissingFileTest : public AudioTest {
public:
    using AudioTest::error;
    using AudioTest::failed;

    void SetUp() override {
        AudioTest::SetUp();
        use_disc(true);
    }
    void TearDown() override {
        cdfm_init();
        AudioTest::TearDown();
    }
    // The disc with "keep.dat" (100 bytes 'K'), and with or without
    // "lost.dat" (5,000 bytes 'L') after it in the file table.
    void use_disc(bool with_lost) {
        std::vector<std::pair<std::string, std::vector<u8>>> files = {{"keep.dat", std::vector<u8>(100, 'K')}};
        if (with_lost) files.push_back({"lost.dat", std::vector<u8>(5000, 'L')});
        open_disc(files);
        cdfm_init();
    }

    int open(const char* name) {
        m68k.a[0] = put_text(NAME, name);
        m68k.d[0] = 1;
        call(0x84);
        EXPECT_FALSE(failed()) << name;
        return (int)m68k.d[0];
    }
    u32 path_call(u32 code, int path) {
        m68k.d[0] = (u32)path;
        call(code);
        return m68k.d[0];
    }
    int dup(int path) { return (int)path_call(0x82, path); }
    void close(int path) {
        path_call(0x8F, path);
        EXPECT_FALSE(failed()) << path;
    }
    void seek(int path, u32 position) {
        m68k.d[1] = position;
        path_call(0x88, path);
    }
    // I$Read: the bytes read, or "error <code>".
    std::string read(int path, u32 count) {
        memset(m68k_memory + BUFFER, 0, 64);
        m68k.d[1] = count;
        m68k.a[0] = BUFFER;
        path_call(0x89, path);
        if (failed()) return "error " + std::to_string(error());
        return std::string((const char*)m68k_memory + BUFFER, m68k.d[1]);
    }
    // I$GetStt: D2, or "error <code>".
    std::string getstt(int path, u16 code) {
        m68k.d[1] = code;
        m68k.d[2] = 0xDEAD;
        path_call(0x8D, path);
        if (failed()) return "error " + std::to_string(error());
        return std::to_string(m68k.d[2]);
    }
    u32 handle(int path) const { return os9_paths[path].handle; }
};

// The paths of one case once the state is loaded: those on the lost file,
// and those on "keep.dat".
struct missing_case {
    const char* what;
    void (*open_paths)(CdPathMissingFileTest& t, std::vector<int>& lost, std::vector<int>& kept);
};

void PrintTo(const missing_case& c, std::ostream* os) { *os << c.what; }

const missing_case CASES[] = {
    {"one path on the lost file in the lowest entry",
     [](CdPathMissingFileTest& t, std::vector<int>& lost, std::vector<int>&) {
         lost.push_back(t.open("lost.dat"));
         t.seek(lost[0], 3000);
     }},
    {"a path on the lost file and its duplicate",
     [](CdPathMissingFileTest& t, std::vector<int>& lost, std::vector<int>&) {
         lost.push_back(t.open("lost.dat"));
         EXPECT_EQ(t.read(lost[0], 4), "LLLL");
         lost.push_back(t.dup(lost[0]));
     }},
    {"the lost file between two paths on a kept file",
     [](CdPathMissingFileTest& t, std::vector<int>& lost, std::vector<int>& kept) {
         kept.push_back(t.open("keep.dat"));
         lost.push_back(t.open("lost.dat"));
         kept.push_back(t.open("keep.dat"));
         t.seek(kept[1], 90);
     }},
    {"two opens of the lost file, the lower entry freed before the state",
     [](CdPathMissingFileTest& t, std::vector<int>& lost, std::vector<int>&) {
         const int first = t.open("lost.dat");
         lost.push_back(t.open("lost.dat"));
         t.close(first);
     }},
};

class CdPathMissingFileCases : public CdPathMissingFileTest, public ::testing::WithParamInterface<missing_case> {};

TEST_P(CdPathMissingFileCases, StayOpenAsEmptyFilesThatNoOtherOpenReaches) {
    std::vector<int> lost, kept;
    GetParam().open_paths(*this, lost, kept);
    if (HasFatalFailure()) return;
    std::vector<u32> positions;
    for (int p : lost) positions.push_back(cdfm_get_pos((int)handle(p)));
    const std::vector<u8> state = chunk_save(cdfm_sync_state);

    use_disc(false);
    ASSERT_EQ(disc_find_file("lost.dat"), nullptr);
    ASSERT_EQ(chunk_load(state, cdfm_sync_state), 0);

    for (size_t i = 0; i < lost.size(); i++) {
        const int p = lost[i];
        SCOPED_TRACE("path on the lost file " + std::to_string(p));
        EXPECT_EQ(read(p, 4), "error 211");
        EXPECT_EQ(getstt(p, SS_SIZE), "0");
        EXPECT_EQ(getstt(p, SS_POS), std::to_string(positions[i]));
        EXPECT_EQ(getstt(p, SS_EOF), "error 211");
    }
    for (int p : lost) {
        seek(p, 0);  // a duplicate shares the position
        EXPECT_EQ(read(p, 1), "error 211") << p;
    }
    for (int p : kept) EXPECT_EQ(read(p, 4), "KKKK") << p;

    // Opens of the file that is still there take other entries, and the
    // paths on the lost file still read nothing.
    const int fresh = open("keep.dat");
    for (int p : lost) EXPECT_NE(handle(fresh), handle(p)) << p;
    EXPECT_EQ(read(fresh, 4), "KKKK");
    for (int p : lost) EXPECT_EQ(read(p, 1), "error 211") << p;

    // The entry is freed with the last path that names it.
    const u32 entry = handle(lost[0]);
    for (int p : lost) close(p);
    EXPECT_EQ(cdfm_paths[entry].in_use, 0);
    const int again = open("keep.dat");
    EXPECT_EQ(read(again, 2), "KK");
}

INSTANTIATE_TEST_SUITE_P(Cases, CdPathMissingFileCases, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return param_name(info.param.what); });

}  // namespace

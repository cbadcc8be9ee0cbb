// Paths whose NVR file was deleted while they were open: through the
// game's own I$ calls, each case deletes a file under open paths and lets
// other files take its slot or its name; the paths must then reach no file
// (reads at the end, writes changing nothing in memory or on the host,
// status as an empty file, duplicates the same, close freeing them), while
// paths on other files and the device path go on as before. Every case
// runs natively and after a save state of the "CPU " and "OS9 " chunks has
// been taken, the kernel reset and the state loaded back.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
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
constexpr u32 BUFFER = 0x4000;
// The clock between fields, with the scheduler caught up, as when a state
// is captured.
constexpr i64 FIELD_END_CLOCK = 100000;
constexpr u16 SS_SIZE = 2, SS_POS = 5, SS_EOF = 6;

void sync_machine(state_stream* s) {
    cpu_sync_state(s);
    os9_sync_state(s);
}

std::vector<u8> capture() { return chunk_save(sync_machine); }
i32 load(std::vector<u8> bytes) { return chunk_load(std::move(bytes), sync_machine); }

// What every NVR file holds in memory and every file of the saves folder
// holds on the host, by name.
using file_map = std::map<std::string, std::string>;

file_map nvr_contents() {
    file_map files;
    for (const nvr_file& f : nvr_files)
        if (f.in_use) files[f.name] = f.size ? std::string((const char*)f.data, f.size) : "";
    return files;
}

file_map host_contents(const std::filesystem::path& folder) {
    file_map files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

class DeletedNvrPathTest : public os9_test {
public:
    using os9_test::error;
    using os9_test::failed;
    using os9_test::saves_file;

    void SetUp() override {
        os9_test::SetUp();
        fake_drivers_reset();
        init_timed_events();
        m68k.insn_count = FIELD_END_CLOCK;
        run_timed_events();
    }

    int open(const std::string& name, bool create = false) {
        m68k.a[0] = put_text(NAME, name);
        m68k.d[0] = 3;
        call(create ? 0x83 : 0x84);
        EXPECT_FALSE(failed()) << name;
        return (int)m68k.d[0];
    }
    void remove(const std::string& name) {
        m68k.a[0] = put_text(NAME, name);
        call(0x87);
        EXPECT_FALSE(failed()) << name;
    }
    // I$Write (or I$WritLn) of the bytes; answers D1.
    u32 write(int path, const std::string& bytes, u32 code = 0x8A) {
        memcpy(m68k_memory + BUFFER, bytes.data(), bytes.size());
        m68k.d[0] = (u32)path;
        m68k.d[1] = (u32)bytes.size();
        m68k.a[0] = BUFFER;
        call(code);
        return m68k.d[1];
    }
    // I$Read (or I$ReadLn): the bytes read, or "error <code>".
    std::string read(int path, u32 count, u32 code = 0x89) {
        memset(m68k_memory + BUFFER, 0, 64);
        m68k.d[0] = (u32)path;
        m68k.d[1] = count;
        m68k.a[0] = BUFFER;
        call(code);
        if (failed()) return "error " + std::to_string(error());
        return std::string((const char*)m68k_memory + BUFFER, m68k.d[1]);
    }
    void seek(int path, u32 position) {
        m68k.d[0] = (u32)path;
        m68k.d[1] = position;
        call(0x88);
        EXPECT_FALSE(failed());
    }
    // I$GetStt: D2, or "error <code>".
    std::string getstt(int path, u16 code) {
        m68k.d[0] = (u32)path;
        m68k.d[1] = code;
        m68k.d[2] = 0xDEAD;
        call(0x8D);
        if (failed()) return "error " + std::to_string(error());
        return std::to_string(m68k.d[2]);
    }
    u32 path_call(u32 code, int path) {
        m68k.d[0] = (u32)path;
        call(code);
        return m68k.d[0];
    }
};

// A path that must reach an NVR file after the case's calls: the file's
// name, or null for the NVR device path.
struct live_path {
    int path;
    const char* file;
};

struct deleted_case {
    const char* description;
    void (*calls)(DeletedNvrPathTest& t);
    std::vector<int> stale;  // the paths whose file was deleted
    std::vector<live_path> live;
};

void PrintTo(const deleted_case& c, std::ostream* os) { *os << c.description; }

const deleted_case CASES[] = {
    {"a file deleted under its path and another created in its slot",
     [](DeletedNvrPathTest& t) {
         ASSERT_EQ(t.open("/nvr/aa", true), 3);
         t.write(3, "AAAA");
         t.remove("/nvr/aa");
         ASSERT_EQ(t.open("/nvr/bb", true), 4);
         t.write(4, "BBBB");
         EXPECT_EQ(t.saves_file("nvr_bb"), "BBBB");
     },
     {3},
     {{4, "bb"}}},
    {"a file deleted under its path and created again under the same name",
     [](DeletedNvrPathTest& t) {
         ASSERT_EQ(t.open("/nvr/aa", true), 3);
         t.write(3, "AAAA");
         t.remove("/nvr/aa");
         ASSERT_EQ(t.open("/nvr/aa", true), 4);
         t.write(4, "CC");
     },
     {3},
     {{4, "aa"}}},
    {"a file deleted in capitals under a created, an opened and a duplicated path",
     [](DeletedNvrPathTest& t) {
         ASSERT_EQ(t.open("/nvr/Save", true), 3);
         t.write(3, "progress");
         ASSERT_EQ(t.open("/nvr/save"), 4);
         EXPECT_EQ(t.read(4, 3), "pro");
         ASSERT_EQ(t.path_call(0x82, 3), 5u);  // I$Dup
         t.remove("/NVR/SAVE");
         ASSERT_EQ(t.open("/nvr/other", true), 6);
         t.write(6, "OTHER");
     },
     {3, 4, 5},
     {{6, "other"}}},
    {"a delete leaves the paths on other files and the device path alone",
     [](DeletedNvrPathTest& t) {
         ASSERT_EQ(t.open("/nvr/keep", true), 3);
         t.write(3, "K");
         ASSERT_EQ(t.open("/nvr"), 4);
         ASSERT_EQ(t.open("/nvr/gone", true), 5);
         t.write(5, "GONE");
         t.remove("/nvr/gone");
         ASSERT_EQ(t.open("/nvr/new", true), 6);
     },
     {5},
     {{3, "keep"}, {4, nullptr}, {6, "new"}}},
    {"a file deleted, created again, deleted again and its slot taken",
     [](DeletedNvrPathTest& t) {
         ASSERT_EQ(t.open("/nvr/a", true), 3);
         t.remove("/nvr/a");
         ASSERT_EQ(t.open("/nvr/a", true), 4);
         t.write(4, "second");
         t.remove("/nvr/a");
         ASSERT_EQ(t.open("/nvr/b", true), 5);
         t.write(5, "B");
     },
     {3, 4},
     {{5, "b"}}},
    {"a stale path duplicated and the file of its old slot written through others",
     [](DeletedNvrPathTest& t) {
         ASSERT_EQ(t.open("/nvr/old", true), 3);
         t.write(3, "0123456789");
         t.remove("/nvr/old");
         ASSERT_EQ(t.path_call(0x82, 3), 4u);  // a copy made after the delete
         ASSERT_EQ(t.open("/nvr/fresh", true), 5);
         t.write(5, "F");
     },
     {3, 4},
     {{5, "fresh"}}},
};

class DeletedNvrPathCases : public DeletedNvrPathTest,
                            public ::testing::WithParamInterface<std::tuple<deleted_case, bool>> {};

TEST_P(DeletedNvrPathCases, ReachNoFileWhateverTakesTheSlot) {
    const auto& [c, round_trip] = GetParam();
    c.calls(*this);
    if (HasFatalFailure()) return;
    if (round_trip) {
        const std::vector<u8> bytes = capture();
        os9_reset();
        ASSERT_EQ(load(bytes), 0);
        EXPECT_EQ(capture(), bytes);
    }
    const file_map memory = nvr_contents();
    const file_map host = host_contents(saves);

    for (int p : c.stale) {
        SCOPED_TRACE("stale path " + std::to_string(p));
        const std::string position = getstt(p, SS_POS);
        EXPECT_EQ(write(p, "XXXX"), 4u);  // left as the game set it
        EXPECT_FALSE(failed());
        EXPECT_EQ(write(p, "Y\rZ", 0x8C), 3u);
        EXPECT_FALSE(failed());
        EXPECT_EQ(read(p, 4), "error 211");
        EXPECT_EQ(read(p, 4, 0x8B), "error 211");
        EXPECT_EQ(read(p, 0), "");
        EXPECT_EQ(getstt(p, SS_SIZE), "0");
        EXPECT_EQ(getstt(p, SS_POS), position);
        EXPECT_EQ(getstt(p, SS_EOF), "error 211");
        seek(p, 0);
        EXPECT_EQ(getstt(p, SS_POS), "0");
        EXPECT_EQ(read(p, 1), "error 211");
        write(p, "X");
        const int copy = (int)path_call(0x82, p);
        ASSERT_FALSE(failed());
        write(copy, "DUP");
        EXPECT_EQ(read(copy, 1), "error 211");
        path_call(0x8F, copy);
        EXPECT_FALSE(failed());
    }
    EXPECT_EQ(nvr_contents(), memory);
    EXPECT_EQ(host_contents(saves), host);

    for (const live_path& l : c.live) {
        SCOPED_TRACE("live path " + std::to_string(l.path));
        if (!l.file) {
            EXPECT_EQ(getstt(l.path, SS_SIZE), "error 208");
            EXPECT_EQ(read(l.path, 1), "error 211");
            continue;
        }
        const std::string before = memory.at(l.file);
        const u32 at = (u32)std::stoul(getstt(l.path, SS_POS));
        ASSERT_LE(at, before.size());
        EXPECT_EQ(write(l.path, "L"), 1u);
        const std::string after = before.substr(0, at) + "L" + (at < before.size() ? before.substr(at + 1) : "");
        EXPECT_EQ(nvr_contents().at(l.file), after);
        EXPECT_EQ(saves_file(std::string("nvr_") + l.file), after);
    }

    for (int p : c.stale) {
        path_call(0x8F, p);
        EXPECT_FALSE(failed()) << p;
        EXPECT_EQ(os9_paths[p].type, PATH_FREE) << p;
        path_call(0x8F, p);
        EXPECT_EQ(error(), E_BPNUM) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletedNvrPathCases, ::testing::Combine(::testing::ValuesIn(CASES), ::testing::Bool()),
                         [](const auto& info) {
                             return param_name(std::get<0>(info.param).description) +
                                    (std::get<1>(info.param) ? "_AfterAStateRoundTrip" : "_Natively");
                         });

// A state saved between the delete and the next I$Create holds the path
// still naming the freed slot. Loaded, the path reaches no file either,
// when the next I$Create puts a new file into that slot.
TEST_F(DeletedNvrPathTest, AStateSavedBeforeTheSlotIsTakenAgainLoadsAPathThatReachesNoFile) {
    ASSERT_EQ(open("/nvr/gone", true), 3);
    write(3, "GONE");
    const i32 slot = os9_paths[3].nvr_index;
    remove("/nvr/gone");
    const std::vector<u8> bytes = capture();
    os9_reset();
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(capture(), bytes);
    EXPECT_EQ(read(3, 4), "error 211");
    ASSERT_EQ(open("/nvr/new", true), 4);
    ASSERT_EQ(os9_paths[4].nvr_index, slot);  // the freed slot is taken
    write(4, "NEW");
    EXPECT_EQ(write(3, "XXXX"), 4u);
    EXPECT_FALSE(failed());
    EXPECT_EQ(nvr_contents().at("new"), "NEW");
    EXPECT_EQ(saves_file("nvr_new"), "NEW");
    EXPECT_EQ(read(3, 4), "error 211");
    EXPECT_EQ(getstt(3, SS_SIZE), "0");
}

}  // namespace

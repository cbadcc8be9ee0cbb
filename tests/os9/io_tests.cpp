// The I$ calls at the C++ level: opens, reads and writes of NVR and console
// paths, seek, dup, delete and close, and arguments that must not reach
// outside memory or the tables.
#include <cstring>

#include "tests/os9/fake_drivers.h"
#include "tests/os9/os9_test_support.h"

namespace {

// NAME and BUFFER are guest addresses in m68k_memory, 0x2000 apart: path names are put at NAME,
// and data for reads and writes goes at BUFFER.
constexpr u32 NAME = 0x2000;
constexpr u32 BUFFER = 0x4000;

class IoTest : public os9_test {
protected:
    // The fake drivers are reset after the base set-up, so results and call counts set by one test
    // (such as cdfm_open_result) start from their reset state in the next.
    void SetUp() override {
        os9_test::SetUp();
        fake_drivers_reset();
    }
    // The open call gets mode 3 in d0 and uses 0x83 to create or 0x84 to open. It returns the path
    // number from d0, or the error negated: open("/nowhere") gives -216.
    int open(const std::string& name, bool create = false) {
        m68k.a[0] = put_text(NAME, name);
        m68k.d[0] = 3;
        call(create ? 0x83 : 0x84);
        return failed() ? -(int)error() : (int)m68k.d[0];
    }
    // The count in d1 is set apart from the bytes copied, so a test can ask for more than it
    // supplies, e.g. a count of 0xFFFFFFFF with no bytes.
    u32 transfer(u32 code, int path, const std::string& bytes, u32 count) {
        memcpy(m68k_memory + BUFFER, bytes.data(), bytes.size());
        m68k.d[0] = (u32)path;
        m68k.d[1] = count;
        m68k.a[0] = BUFFER;
        return call(code);
    }
    u32 write(int path, const std::string& bytes) { return transfer(0x8A, path, bytes, (u32)bytes.size()); }
    // The first 256 bytes of BUFFER are zeroed, so bytes left by an earlier call cannot show. On
    // success the string is d1 bytes long, as the call reported; any failure reads as "error", and
    // tests check error() for its kind.
    std::string read(u32 code, int path, u32 count) {
        memset(m68k_memory + BUFFER, 0, 256);
        transfer(code, path, "", count);
        return failed() ? "error" : std::string((const char*)m68k_memory + BUFFER, m68k.d[1]);
    }
    void seek(int path, u32 position) {
        m68k.d[0] = (u32)path;
        m68k.d[1] = position;
        call(0x88);
    }
    u32 path_call(u32 code, u32 path) {
        m68k.d[0] = path;
        return call(code);
    }
    // This returns a reference into nvr_files, so later writes through the path show in it.
    const nvr_file& file_of(int path) { return nvr_files[os9_paths[path].nvr_index]; }
};

// The name ends at the blank, so a0 moves 4 bytes past "/nvr", and the logged mode is 1 for the
// 0x1201 passed in d0.
TEST_F(IoTest, OpenLogsAndMovesPastTheName) {
    m68k.a[0] = put_text(NAME, "/nvr other words");
    m68k.d[0] = 0x1201;
    call(0x84);
    ASSERT_FALSE(failed());
    EXPECT_EQ(m68k.d[0], 3u);
    EXPECT_EQ(m68k.a[0], NAME + 4);
    EXPECT_EQ(log_count("I$Open '/nvr' mode 1 -> 3"), 1);
    EXPECT_EQ(open("/nowhere"), -216);
    EXPECT_EQ(log_count("I$Open '/nowhere' mode 3 -> -216"), 1);
    EXPECT_EQ(m68k.a[0], NAME);  // not moved on failure
    // Paths 0 to 2 are taken from the start and 3 by the first open, so 4 to 31 fill the table;
    // the 33rd path fails with -200.
    for (int i = 4; i < 32; i++) ASSERT_EQ(open("/nil"), i);
    EXPECT_EQ(open("/nil"), -200);
}

// Code 0x8B reads a line and stops after the CR, leaving pos at 3. Code 0x89 reads a count, and a
// count of 0 succeeds even at the end.
TEST_F(IoTest, NvrReadLinesAndEndOfFile) {
    int p = open("/nvr/lines", true);
    write(p, "AB\rCD");
    EXPECT_EQ(m68k.d[1], 5u);
    seek(p, 0);
    EXPECT_EQ(read(0x8B, p, 100), "AB\r");
    EXPECT_EQ(os9_paths[p].pos, 3u);
    EXPECT_EQ(read(0x8B, p, 100), "CD");
    EXPECT_EQ(read(0x8B, p, 100), "error");
    EXPECT_EQ(error(), E_EOF);
    EXPECT_EQ(read(0x89, p, 0), "");  // a count of 0 succeeds at the end
    seek(p, 1);
    EXPECT_EQ(read(0x89, p, 3), "B\rC");
    seek(p, 0xFFFFFFFF);
    EXPECT_EQ(read(0x89, p, 1), "error");
}

// A seek to 10 past a 4-byte file followed by a 3-byte write gives size 13, with bytes 4 to 9
// zero.
TEST_F(IoTest, WritesGrowTheFileWithZeros) {
    int p = open("/nvr/grow", true);
    write(p, "1234");
    seek(p, 10);
    write(p, "xyz");
    const nvr_file& f = file_of(p);
    ASSERT_EQ(f.size, 13u);
    EXPECT_EQ(std::string((const char*)f.data, 13), std::string("1234") + std::string(6, '\0') + "xyz");
    seek(p, 2);
    // Code 0x8C writes only through the CR: 3 of the 5 bytes at position 2, with the size left at
    // 13.
    transfer(0x8C, p, "ab\rcd", 5);  // a line stops after the CR
    EXPECT_EQ(m68k.d[1], 3u);
    EXPECT_EQ(std::string((const char*)f.data, 5), "12ab\r");
    EXPECT_EQ(f.size, 13u);
    EXPECT_EQ(saves_file("nvr_grow"), std::string((const char*)f.data, 13));
}

// Each case ends beyond NVR_MAX_FILE_SIZE, or wraps past 32 bits. Each is refused with E_MEMFUL
// and leaves the size at 3.
TEST_F(IoTest, WritesFarOutAreRefused) {
    int p = open("/nvr/far", true);
    write(p, "abc");
    const struct {
        u32 position, count;
    } cases[] = {{0xFFFFFFF0, 4}, {0xFFFFFFFF, 1}, {NVR_MAX_FILE_SIZE, 1}, {0, 0xFFFFFFFF}, {16, NVR_MAX_FILE_SIZE}};
    for (const auto& c : cases) {
        seek(p, c.position);
        m68k.d[1] = c.count;
        transfer(0x8A, p, "", c.count);
        EXPECT_EQ(error(), E_MEMFUL) << c.position;
        EXPECT_EQ(file_of(p).size, 3u);
    }
    // One byte at the last position fits and makes the file exactly NVR_MAX_FILE_SIZE long.
    seek(p, NVR_MAX_FILE_SIZE - 1);
    write(p, "z");
    EXPECT_FALSE(failed());
    EXPECT_EQ(file_of(p).size, NVR_MAX_FILE_SIZE);
    seek(p, 0xFFFFFFF0);
    transfer(0x8A, p, "", 0);  // nothing to write: nothing grows
    EXPECT_FALSE(failed());
    EXPECT_EQ(m68k.d[1], 0u);
}

// Names match whatever their case, so both paths name one file, and each keeps its own position. b
// reads "he" (pos 2), a appends "!" at 5, and b goes on with "llo!".
TEST_F(IoTest, TwoPathsOnOneFileKeepTheirPositions) {
    int a = open("/nvr/shared", true);
    int b = open("/nvr/SHARED");
    ASSERT_GE(b, 3);
    write(a, "hello");
    EXPECT_EQ(read(0x89, b, 2), "he");
    write(a, "!");
    EXPECT_EQ(read(0x89, b, 10), "llo!");
    m68k.d[0] = (u32)a;
    call(0x82);  // I$Dup copies the position too
    int c = (int)m68k.d[0];
    EXPECT_EQ(os9_paths[c].pos, 6u);
    EXPECT_EQ(os9_paths[c].nvr_index, os9_paths[a].nvr_index);
}

// A line write stops after the CR (6 bytes). A plain write is cut to 511 bytes, and a NUL ends the
// logged text while d1 still reports 5.
TEST_F(IoTest, ConsoleWrites) {
    transfer(0x8C, 1, "HELLO\rmore", 10);
    EXPECT_EQ(m68k.d[1], 6u);
    EXPECT_EQ(log_count("[console] HELLO\n\n"), 1);
    std::string long_text(600, 'x');
    transfer(0x8A, 2, long_text, 600);
    EXPECT_EQ(m68k.d[1], 511u);
    EXPECT_EQ(log_count("[console] " + std::string(511, 'x') + "\n"), 1);
    transfer(0x8A, 1, "", 0);
    EXPECT_EQ(log_count("[console] \n"), 1);
    transfer(0x8A, 1, std::string("ab\0cd", 5), 5);
    EXPECT_EQ(m68k.d[1], 5u);
    EXPECT_EQ(log_count("[console] ab\n"), 1);
    EXPECT_EQ(read(0x89, 0, 10), "error");
    EXPECT_EQ(error(), E_EOF);
}

// Device, nil and video paths end every read with E_EOF and accept writes without touching d1.
TEST_F(IoTest, PathsWithoutData) {
    int device = open("/nvr");
    int nil = open("/nil");
    int video = open("/vid");
    for (int p : {device, nil, video}) {
        EXPECT_EQ(read(0x89, p, 4), "error");
        EXPECT_EQ(error(), E_EOF);
        transfer(0x8A, p, "data", 4);
        EXPECT_FALSE(failed());
        EXPECT_EQ(m68k.d[1], 4u);  // left as the caller set it
    }
}

// The fake CD file manager hands out entry 5. The read of 100 reaches it as hex 64 at 004000, and
// the read size comes from cdfm_read_done.
TEST_F(IoTest, CdFilesGoToTheFileManager) {
    fake.cdfm_open_result = 5;
    int p = open("cdi_bumper");
    fake.cdfm_read_done = 77;
    EXPECT_EQ(read(0x8B, p, 100).size(), 77u);
    EXPECT_EQ(fake_calls("cdfm_read 5 004000 64"), 1);
    fake.cdfm_read_result = E_EOF;
    EXPECT_EQ(read(0x89, p, 100), "error");
    EXPECT_EQ(error(), E_EOF);
    seek(p, 0x1234);
    EXPECT_EQ(fake_calls("cdfm_set_pos 5 1234"), 1);
    transfer(0x8A, p, "x", 1);
    EXPECT_FALSE(failed());
    m68k.d[0] = (u32)p;
    call(0x82);
    int twin = (int)m68k.d[0];
    EXPECT_EQ(os9_paths[twin].handle, 5u);
    // Closing one of two paths on entry 5 frees that slot only; cdfm_close comes with the last.
    path_call(0x8F, (u32)p);
    EXPECT_EQ(fake_calls("cdfm_close 5"), 0);  // the twin still names the entry
    EXPECT_EQ(os9_paths[p].type, PATH_FREE);
    path_call(0x8F, (u32)twin);
    EXPECT_EQ(fake_calls("cdfm_close 5"), 1);  // closed with the last path
    EXPECT_EQ(os9_paths[twin].type, PATH_FREE);
}

// Closing a console path succeeds but keeps the console. Slot 5 is free, while 32 and 0xFFFF lie
// outside the table.
TEST_F(IoTest, CloseSeekAndDupOnOddPaths) {
    path_call(0x8F, 1);
    EXPECT_FALSE(failed());
    EXPECT_EQ(os9_paths[1].type, PATH_CONSOLE);
    for (u32 bad : {5u, 32u, 0xFFFFu}) {
        path_call(0x8F, bad);
        EXPECT_EQ(error(), E_BPNUM) << bad;
        EXPECT_EQ(read(0x89, (int)bad, 1), "error");
        EXPECT_EQ(error(), E_BPNUM) << bad;
        transfer(0x8A, (int)bad, "x", 1);
        EXPECT_EQ(error(), E_BPNUM) << bad;
    }
    seek(7, 0);  // a free slot below 32
    EXPECT_FALSE(failed());
    seek(40, 0);
    EXPECT_EQ(error(), E_BPNUM);
    path_call(0x82, 40);
    EXPECT_EQ(error(), E_BPNUM);
    // Dup of a free slot succeeds and fills the lowest free slot, 3, as free.
    path_call(0x82, 9);  // a free slot copies as a free slot
    EXPECT_FALSE(failed());
    EXPECT_EQ(m68k.d[0], 3u);
    EXPECT_EQ(os9_paths[3].type, PATH_FREE);
    // With every slot from 3 taken, dup has nowhere to go and fails with E_PTHFUL.
    for (int i = 3; i < 32; i++) os9_paths[i].type = PATH_NIL;
    path_call(0x82, 1);
    EXPECT_EQ(error(), E_PTHFUL);
}

// Delete matches "/NVR/OLD" to "Old" and removes the host file, whose name is lower-cased.
TEST_F(IoTest, DeleteRemovesNvrFilesAndHostFiles) {
    int p = open("/nvr/Old", true);
    write(p, "data");
    bool exists = false;
    saves_file("nvr_old", &exists);
    ASSERT_TRUE(exists);
    m68k.a[0] = put_text(NAME, "/NVR/OLD");
    call(0x87);
    EXPECT_FALSE(failed());
    EXPECT_EQ(log_count("I$Delete '/NVR/OLD'"), 1);
    EXPECT_EQ(nvr_find("old"), -1);
    saves_file("nvr_old", &exists);
    EXPECT_FALSE(exists);
    // The path outlives its file: reads end, writes change nothing.
    EXPECT_EQ(read(0x89, p, 4), "error");
    write(p, "more");
    EXPECT_FALSE(failed());
    EXPECT_EQ(nvr_find("old"), -1);

    write_saves_file("nvr_orphan", "x");
    m68k.a[0] = put_text(NAME, "/nvr/orphan");
    // A host file is removed even with no NVR file behind it. Unknown names and names with
    // separators still succeed, while CD names and the bare device give E_PNNF.
    call(0x87);  // no NVR file, but the host file goes
    EXPECT_FALSE(failed());
    saves_file("nvr_orphan", &exists);
    EXPECT_FALSE(exists);
    for (const char* name : {"/nvr/never", "/nvr/../nvr_orphan", "/nvr/a\\b"}) {
        m68k.a[0] = put_text(NAME, name);
        call(0x87);
        EXPECT_FALSE(failed()) << name;
    }
    for (const char* name : {"/cd/cdi_bumper", "cdi_bumper", "/nvr"}) {
        m68k.a[0] = put_text(NAME, name);
        call(0x87);
        EXPECT_EQ(error(), E_PNNF) << name;
    }
}

// A name with '/' or ':' keeps its file in memory: no host file or folder is made, and "victim"
// keeps its contents.
TEST_F(IoTest, NvrNamesWithSeparatorsStayInMemory) {
    write_saves_file("victim", "keep");
    int p = open("/nvr/sub/../../victim", true);
    ASSERT_GE(p, 3);
    write(p, "in memory");
    seek(p, 0);
    EXPECT_EQ(read(0x89, p, 20), "in memory");
    EXPECT_EQ(saves_file("victim"), "keep");
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        EXPECT_EQ(entry.path().filename().string().find("sub"), std::string::npos);
    int q = open("/nvr/c:x", true);
    write(q, "y");
    bool exists = true;
    saves_file("nvr_c:x", &exists);
    EXPECT_FALSE(exists);
}

}  // namespace

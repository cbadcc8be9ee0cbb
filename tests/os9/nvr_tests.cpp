// NVR files and the boot: host files loaded at start, the generated csd
// file, mirroring to host files and their names, and what running ahead
// suppresses.
#include <cstdio>
#include <cstring>

#include "tests/core/param_name.h"
#include "tests/os9/os9_test_support.h"

namespace {

const std::string CSD =
    "0::RV=\"1.1\":\r1:/cd:SP#27:\r2:/ap:AD#27:\r3:/vid:PL#2:LI=\"525\":TV:\r4:/nvr:SZ#8:\r5:/ptr:CL=\"d\":\r"
    "6:CDDRIVE:SK#3:\r8:MONITOR:LI=\"525\":\r90:/mv:\r91:/ma:\r";

class NvrTest : public os9_test {
protected:
    std::string contents(int index) {
        const nvr_file& f = nvr_files[index];
        return f.size ? std::string((const char*)f.data, f.size) : std::string();
    }
    int files_in_use() {
        int n = 0;
        for (const auto& f : nvr_files) n += f.in_use != 0;
        return n;
    }
};

TEST_F(NvrTest, BootWithoutHostFiles) {
    ASSERT_EQ(CSD.size(), 144u);
    EXPECT_EQ(files_in_use(), 1);
    int csd = nvr_find("CSD");
    ASSERT_GE(csd, 0);
    EXPECT_EQ(contents(csd), CSD);
    EXPECT_EQ(saves_file("nvr_csd"), CSD);
    EXPECT_EQ(os9_current_process, &os9_processes[0]);
    EXPECT_EQ(os9_processes[0].pid, 1u);
    for (int i = 0; i < 3; i++) EXPECT_EQ(os9_paths[i].type, PATH_CONSOLE);
    EXPECT_EQ(os9_paths[3].type, PATH_FREE);
    EXPECT_EQ(os9_free_list->start, OS9_HEAP_START);
    EXPECT_EQ(os9_free_list->size, OS9_HEAP_SIZE);
}

TEST_F(NvrTest, HostFilesComeBackAtTheNextBoot) {
    write_saves_file("nvr_Scores", std::string("\0\1\2hi", 5));
    write_saves_file("nvr_csd", "stale");
    write_saves_file("nvr_", "no name");
    write_saves_file("other", "not an NVR file");
    write_saves_file("tmp_nvr.bin", "a leftover");
    std::filesystem::create_directory(saves / "nvr_folder");
    os9_init();
    EXPECT_EQ(files_in_use(), 2);
    int scores = nvr_find("scores");
    ASSERT_GE(scores, 0);
    EXPECT_STREQ(nvr_files[scores].name, "Scores");
    EXPECT_EQ(contents(scores), std::string("\0\1\2hi", 5));
    EXPECT_EQ(saves_file("nvr_csd"), CSD);
    u8 byte = '!';
    nvr_write_bytes(scores, 5, &byte, 1);
    nvr_write_host_file(scores);
    EXPECT_EQ(saves_file("nvr_scores"), std::string("\0\1\2hi!", 6));
}

TEST_F(NvrTest, ThirtyTwoHostFilesLeaveNoRoomForCsd) {
    std::filesystem::remove(saves / "nvr_csd");  // left by the first boot
    for (int i = 0; i < 33; i++) {
        char name[24];
        snprintf(name, sizeof name, "nvr_f%02d", i);
        write_saves_file(name, name);
    }
    os9_init();
    EXPECT_EQ(files_in_use(), 32);
    EXPECT_EQ(nvr_find("csd"), -1);
    EXPECT_EQ(nvr_create("new"), -1);
}

TEST_F(NvrTest, OversizedHostFileIsSkipped) {
    write_saves_file("nvr_huge", std::string(NVR_MAX_FILE_SIZE + 1, 'h'));
    os9_init();
    EXPECT_EQ(nvr_find("huge"), -1);
    EXPECT_EQ(files_in_use(), 1);
    EXPECT_EQ(log_count("is larger than"), 1);
}

TEST_F(NvrTest, LongNamesAreFoundAgain) {
    std::string name(70, 'n');
    int f = nvr_create(name.c_str());
    ASSERT_GE(f, 0);
    EXPECT_EQ(strlen(nvr_files[f].name), 63u);
    EXPECT_EQ(nvr_find(name.c_str()), f);
    EXPECT_EQ(nvr_create(name.c_str()), f);  // the same file, not a second one
}

// On Linux the bytes of a name beyond ASCII name the host file as they are
// (the Windows build takes them in the system's code page: nvr_windows.cpp),
// and the next boot gives the game the same bytes back.
TEST_F(NvrTest, NameBytesBeyondAsciiStayAsTheyAre) {
    char out[PLATFORM_PATH_BYTES];
    EXPECT_EQ(nvr_host_path("K\xC9pt", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), std::string(saves_dir) + "/nvr_k\xC9pt");  // only ASCII is lower-cased
    int f = nvr_create("k\xE9pt");
    ASSERT_GE(f, 0);
    nvr_write_bytes(f, 0, reinterpret_cast<const u8*>("e"), 1);
    nvr_write_host_file(f);
    EXPECT_EQ(saves_file("nvr_k\xE9pt"), "e");
    write_saves_file("nvr_\xE2\x80\x93", "a UTF-8 name");
    os9_init();
    int again = nvr_find("k\xE9pt");
    ASSERT_GE(again, 0);
    EXPECT_STREQ(nvr_files[again].name, "k\xE9pt");
    EXPECT_GE(nvr_find("\xE2\x80\x93"), 0);
}

TEST_F(NvrTest, WriteBytesFillsGapsWithZeros) {
    int f = nvr_create("gap");
    const u8 bytes[] = {7, 8, 9};
    EXPECT_EQ(nvr_write_bytes(f, 10, bytes, 3), 0u);
    EXPECT_EQ(contents(f), std::string(10, '\0') + "\7\10\11");
    EXPECT_EQ(nvr_write_bytes(f, 0xFFFFFFFE, bytes, 3), E_MEMFUL);
    EXPECT_EQ(nvr_files[f].size, 13u);
    f = nvr_create("GAP");  // the same file, emptied
    EXPECT_EQ(nvr_files[f].size, 0u);
    EXPECT_EQ(saves_file("nvr_gap", nullptr), "");
}

TEST_F(NvrTest, RunningAheadWritesNoHostFile) {
    int f = nvr_create("ahead");
    const u8 bytes[] = {'n', 'e', 'w'};
    running_ahead = 1;
    nvr_write_bytes(f, 0, bytes, 3);
    nvr_write_host_file(f);
    EXPECT_EQ(nvr_create("fresh"), f + 1);
    running_ahead = 0;
    EXPECT_EQ(contents(f), "new");
    EXPECT_EQ(saves_file("nvr_ahead"), "");
    bool exists = true;
    saves_file("nvr_fresh", &exists);
    EXPECT_FALSE(exists);
}

TEST_F(NvrTest, HostPaths) {
    char out[PLATFORM_PATH_BYTES];
    EXPECT_EQ(nvr_host_path("MiXed", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), std::string(saves_dir) + "/nvr_mixed");
    std::string long_name(70, 'L');
    EXPECT_EQ(nvr_host_path(long_name.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), std::string(saves_dir) + "/nvr_" + std::string(63, 'l'));
    for (const char* bad : {"a/b", "a\\b", "c:", ".."  "/x"}) {
        EXPECT_EQ(nvr_host_path(bad, out, sizeof out), -1) << bad;
        EXPECT_STREQ(out, "");
    }
    EXPECT_EQ(nvr_host_path("fits", out, 8), -1);
}

// A name that has no host path, here for a saves folder whose paths no
// longer fit, keeps its file in memory: the log says so once for the
// name, its bytes beyond ASCII spelt out; a name with a separator, which is
// never a host file, says nothing.
TEST_F(NvrTest, ANameWithoutAHostPathIsSaidOnce) {
    const std::string kept = saves_dir;
    std::string deep = kept + "/" + std::string(PLATFORM_PATH_BYTES - kept.size() - 8, 'd');
    snprintf(saves_dir, sizeof saves_dir, "%s", deep.c_str());
    const u8 bytes[] = {'1'};
    for (const char* name : {"k\xE9pt-long", "a/b"}) {
        int f = nvr_create(name);
        ASSERT_GE(f, 0) << name;
        nvr_write_bytes(f, 0, bytes, 1);
        nvr_write_host_file(f);
        EXPECT_EQ(contents(f), "1") << name;
    }
    snprintf(saves_dir, sizeof saves_dir, "%s", kept.c_str());
    EXPECT_EQ(captured_log->count("nvr: "), 1u);
    EXPECT_TRUE(captured_log->has("nvr: 'k\\xE9pt-long' has no host file name here; it is kept in memory only"));
}

// ---- host file names that every host holds apart ----

// Each name's host file, the bytes that Windows refuses, drops at the end or
// would read as an escape written as "%XX"; every name of the table reads
// back under its own bytes (its ASCII letters lower-cased) at the next boot, with its own contents, so that
// the names of each pair ("save." and "save", "k\xC9pt" and "k\xE9pt") keep
// files of their own.
struct host_name_case {
    const char* what;
    const char* name;
    const char* host;  // after the saves folder and '/'
};
void PrintTo(const host_name_case& c, std::ostream* os) { *os << c.what; }

const host_name_case host_name_cases[] = {
    {"ASCII letters lower-cased", "MiXed", "nvr_mixed"},
    {"a question mark", "sc?re", "nvr_sc%3Fre"},
    {"less and greater than", "a<b>", "nvr_a%3Cb%3E"},
    {"a double quote, a bar and a star", "q\"|*", "nvr_q%22%7C%2A"},
    {"a control character", "x\x01y", "nvr_x%01y"},
    {"a dot at the end", "save.", "nvr_save%2E"},
    {"the same name without it", "save", "nvr_save"},
    {"dots and blanks at the end, one inside kept", "a.b. .", "nvr_a.b%2E%20%2E"},
    {"a blank at the start kept", " lead", "nvr_ lead"},
    {"two dots", "..", "nvr_%2E%2E"},
    {"a percent sign at the end kept", "50%", "nvr_50%"},
    {"a percent sign and two digits, which would read as an escape", "a%41", "nvr_a%2541"},
    {"a percent sign and one digit kept", "%4x", "nvr_%4x"},
    {"a percent sign and hex letters kept: letters are lower-cased", "%C9", "nvr_%c9"},
    {"bytes beyond ASCII stay on Linux", "k\xC9pt", "nvr_k\xC9pt"},
    {"the other letter of the pair", "k\xE9pt", "nvr_k\xE9pt"},
};

class NvrHostNameTest : public NvrTest, public ::testing::WithParamInterface<host_name_case> {};

TEST_P(NvrHostNameTest, IsTheNamesOwnAndReadsBack) {
    const host_name_case& c = GetParam();
    char out[PLATFORM_PATH_BYTES];
    ASSERT_EQ(nvr_host_path(c.name, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), std::string(saves_dir) + "/" + c.host);
    int f = nvr_create(c.name);
    ASSERT_GE(f, 0);
    nvr_write_bytes(f, 0, reinterpret_cast<const u8*>(c.name), (u32)strlen(c.name));
    nvr_write_host_file(f);
    EXPECT_EQ(saves_file(c.host), c.name);
    os9_init();
    int again = nvr_find(c.name);
    ASSERT_GE(again, 0);
    std::string lower = c.name;  // the name as the host file holds it
    for (char& ch : lower) ch = (ch >= 'A' && ch <= 'Z') ? (char)(ch + 32) : ch;
    EXPECT_EQ(std::string(nvr_files[again].name), lower);
    EXPECT_EQ(contents(again), c.name);
    EXPECT_EQ(files_in_use(), 2);  // and csd
}
INSTANTIATE_TEST_SUITE_P(Names, NvrHostNameTest, ::testing::ValuesIn(host_name_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// All the names of the table at once: none shares another's file.
TEST_F(NvrTest, EveryNameOfTheTableKeepsItsOwnFile) {
    for (const host_name_case& c : host_name_cases) {
        int f = nvr_create(c.name);
        ASSERT_GE(f, 0) << c.what;
        nvr_write_bytes(f, 0, reinterpret_cast<const u8*>(c.what), (u32)strlen(c.what));
        nvr_write_host_file(f);
    }
    os9_init();
    for (const host_name_case& c : host_name_cases) {
        int f = nvr_find(c.name);
        ASSERT_GE(f, 0) << c.what;
        EXPECT_EQ(contents(f), c.what);
    }
    EXPECT_EQ(files_in_use(), (int)std::size(host_name_cases) + 1);
}

// Files that earlier builds wrote under the plain names: read under those
// names, and where the name now takes an escape, written under it at boot
// and the old file removed. A plain name that reads as an escape ("%41")
// is taken as it stands, since the escape would not give it back.
TEST_F(NvrTest, FilesOfEarlierBuildsAreReadAndMovedToTheirOwnNames) {
    struct earlier_case {
        const char* file;
        const char* name;
        const char* own;  // null: the file is the name's own and stays
    };
    const earlier_case cases[] = {
        {"nvr_sc?re", "sc?re", "nvr_sc%3Fre"},
        {"nvr_a%41", "a%41", "nvr_a%2541"},
        {"nvr_50%", "50%", nullptr},
        {"nvr_plain", "plain", nullptr},
    };
    for (const earlier_case& c : cases) write_saves_file(c.file, std::string("data of ") + c.name);
    os9_init();
    for (const earlier_case& c : cases) {
        int f = nvr_find(c.name);
        ASSERT_GE(f, 0) << c.file;
        EXPECT_STREQ(nvr_files[f].name, c.name);
        EXPECT_EQ(contents(f), std::string("data of ") + c.name);
        bool old_there = false;
        saves_file(c.file, &old_there);
        EXPECT_EQ(old_there, c.own == nullptr) << c.file;
        if (c.own) {
            EXPECT_EQ(saves_file(c.own), std::string("data of ") + c.name);
        }
    }
    os9_init();  // the next boot reads the files under their own names
    for (const earlier_case& c : cases) EXPECT_GE(nvr_find(c.name), 0) << c.file;
    EXPECT_EQ(files_in_use(), (int)std::size(cases) + 1);
}

// A host file whose name differs from the game's own only in ASCII
// capitals (made by hand) no longer hides the game's own file: the own file
// is loaded, the other one left as it is. Alone, such a file is still
// loaded under its name, and stays until the game writes the file.
TEST_F(NvrTest, TheNamesOwnFileWinsOverOtherCapitals) {
    write_saves_file("nvr_DEMO_RUNS", "9");
    write_saves_file("nvr_demo_runs", "2");
    write_saves_file("nvr_Alone", "a");
    os9_init();
    EXPECT_EQ(files_in_use(), 3);
    int runs = nvr_find("DEMO_RUNS");
    ASSERT_GE(runs, 0);
    EXPECT_STREQ(nvr_files[runs].name, "demo_runs");
    EXPECT_EQ(contents(runs), "2");
    EXPECT_EQ(saves_file("nvr_DEMO_RUNS"), "9");
    int alone = nvr_find("alone");
    ASSERT_GE(alone, 0);
    EXPECT_STREQ(nvr_files[alone].name, "Alone");
    EXPECT_EQ(saves_file("nvr_Alone"), "a");
}

// A host file that cannot be written: the log says so once for the name,
// the player is to be told once, and the file in memory keeps its
// contents.
TEST_F(NvrTest, AHostFileThatCannotBeWrittenIsSaidOnce) {
    int f = nvr_create("save");
    ASSERT_GE(f, 0);
    std::filesystem::create_directory(saves / "tmp_nvr.bin");  // every new host file fails
    nvr_unwritten_notice = 0;
    for (const char* text : {"one", "two"}) {
        nvr_files[f].size = 0;
        nvr_write_bytes(f, 0, reinterpret_cast<const u8*>(text), 3);
        nvr_write_host_file(f);
        EXPECT_EQ(nvr_unwritten_notice, text[1] == 'n' ? 1 : 0) << text;
        nvr_unwritten_notice = 0;
    }
    EXPECT_EQ(contents(f), "two");
    EXPECT_EQ(saves_file("nvr_save"), "");
    EXPECT_EQ(captured_log->count("nvr: "), 1u);
    EXPECT_TRUE(captured_log->has("nvr: 'save' cannot be written to its host file; it is kept in memory only"));
}

TEST_F(NvrTest, ReplacedHostFileLeavesNoTemporaryFile) {
    int f = nvr_create("swap");
    const u8 bytes[] = {'1', '2'};
    nvr_write_bytes(f, 0, bytes, 2);
    nvr_write_host_file(f);
    nvr_write_bytes(f, 0, bytes + 1, 1);
    nvr_write_host_file(f);
    EXPECT_EQ(saves_file("nvr_swap"), "22");
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        EXPECT_EQ(entry.path().filename().string().rfind("nvr_", 0), 0u) << entry.path();
}

}  // namespace

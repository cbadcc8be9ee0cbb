// The disc= entry of grundholt.ini: reading, and rewriting the file around it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/core.h"
#include "disc/disc.h"
#include "tests/core/param_name.h"
#include "tests/disc/disc_fixture.h"
#include "tests/disc/utf16_text.h"
#include "tests/log_capture.h"

namespace {

// The lines a rewrite starts with when no other line is kept: no file, an empty file, only disc
// lines, or only the mark.
const std::string HEADER = "; Grundholt settings shared by the original and HD programs\n[paths]\n";

// Each test gets its own scratch folder and log capture. `program_dir` points at that folder
// during the test, so `grundholt.ini` is read and written there and relative entries resolve
// against it.
class SharedIni : public ::testing::Test {
protected:
    scratch_folder folder;
    log_capture log;
    // Initialised from `folder`, which works only because `folder` is declared first and members
    // are built in declaration order.
    std::string ini = folder.at("grundholt.ini");
    void SetUp() override { snprintf(program_dir, sizeof program_dir, "%s", folder.path.c_str()); }
    // Resets `program_dir` to "." so later code never looks in the removed scratch folder.
    void TearDown() override { snprintf(program_dir, sizeof program_dir, "."); }
    // "{P}" stands for the program folder and a separator.
    std::string expand(std::string text) {
        // Replaces every "{P}" in the text. For example, "{P}data\\game.cue" becomes the folder
        // path, the platform separator, then "data\\game.cue".
        for (size_t at; (at = text.find("{P}")) != std::string::npos;)
            text.replace(at, 3, folder.path + PLATFORM_PATH_SEPARATOR);
        return text;
    }
};

// One read case: a name shown on failure, the whole file content, and the path the reader must
// give back.
struct read_case {
    const char* what;
    std::string content;
    const char* expected;  // "" when there is no entry
};

class IniRead : public SharedIni, public ::testing::WithParamInterface<read_case> {};

// `out` starts as "junk", so the check also proves the reader overwrites it. With no entry it must
// come back empty and the call must return -1; with an entry it returns 0.
TEST_P(IniRead, TakesTheLastDiscEntry) {
    const read_case& c = GetParam();
    write_text(ini, c.content);
    char out[1024] = "junk";
    EXPECT_EQ(shared_ini_read_disc(out, sizeof out), *c.expected ? 0 : -1) << c.what;
    EXPECT_EQ(std::string(out), expand(c.expected)) << c.what;
}

// A relative entry gets the program folder put before it. An entry starting with a backslash or a
// drive letter is used as written. The last `disc=` line in any section wins. A last entry that is
// empty leaves an earlier one in force, but one too long to use leaves no entry at all. A mark
// counts only at the very start of the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        read_case{"blanks, quotes and a drive letter", "  Disc = \"D:\\Games\\game.cue\"  \n", "D:\\Games\\game.cue"},
        read_case{"tabs and CR LF", "\tdisc\t=\t/x.bin\t\r\n", "/x.bin"},
        read_case{"relative to the program folder", "disc=data\\game.cue\n", "{P}data\\game.cue"},
        read_case{"backslash first is used as it is", "disc=\\\\server\\x.bin\n", "\\\\server\\x.bin"},
        read_case{"blanks inside the quotes are kept", "disc=\"/my discs/x.bin\"", "/my discs/x.bin"},
        read_case{"nothing after the '='", "disc=\n", ""},
        read_case{"only blanks and quotes", "disc=  \"\" \n", ""},
        read_case{"discs= is no entry", "discs=/x.bin\n", ""},
        read_case{"no '='", "disc /x.bin\n", ""},
        read_case{"sections are not looked at; the last wins",
                  "[paths]\ndisc=/a.bin\n[video]\nDISC=/b.bin\nfilter=3\n", "/b.bin"},
        read_case{"an empty entry does not replace one before", "disc = rel.bin\ndisc=\n", "{P}rel.bin"},
        read_case{"a piece of a long line is no entry", std::string(1023, 'x') + "disc=/evil.bin\n", ""},
        read_case{"a last entry too long to use is not replaced by an earlier one",
                  "disc=/good.bin\ndisc=/" + std::string(2000, 'a') + "\n", ""},
        read_case{"a byte order mark before the first line's entry", "\xEF\xBB\xBF" "disc=/x.bin\n", "/x.bin"},
        read_case{"a mark before a later line is text", "[paths]\n\xEF\xBB\xBF" "disc=/x.bin\n", ""},
        // Names on Linux are bytes: no code page converts them.
        read_case{"a line not in UTF-8 keeps its bytes", "disc=/g\xE9me.bin\n", "/g\xE9me.bin"},
        // Notepad's "Unicode": UTF-16 LE behind its mark, read as UTF-8.
        read_case{"UTF-16", utf16le_file(u"[paths]\r\n  Disc = \"/x.bin\"\r\n"), "/x.bin"},
        read_case{"UTF-16 beyond ASCII", utf16le_file(u"disc=Spiel \u2013 \u6E38.bin\n"),
                  "{P}Spiel \xE2\x80\x93 \xE6\xB8\xB8.bin"},
        read_case{"UTF-16 without its mark is no entry", utf16le_units(u"disc=/x.bin\n"), ""},
        read_case{"a UTF-16 entry with an unpaired surrogate is no path",
                  utf16le_file(u"disc=/a.bin\ndisc=/x") + "\x3D\xD8" + utf16le_units(u".bin\n"), ""}));

// With no `grundholt.ini` in the program folder, the reader returns -1.
TEST_F(SharedIni, NoFileIsNoEntry) {
    char out[1024];
    EXPECT_EQ(shared_ini_read_disc(out, sizeof out), -1);
}

// One write case. `exists` false means no file before the write. `stored` is the text expected
// after `disc=`, which is relative when the path lies inside the program folder.
struct write_case {
    const char* what;
    bool exists;
    std::string before;
    const char* path;  // "{P}" = the program folder and a separator
    std::string after;  // without the final disc= line
    const char* stored;
};

class IniWrite : public SharedIni, public ::testing::WithParamInterface<write_case> {};

// After the rewrite, the file holds the kept lines followed by exactly one `disc=` line. No `.new`
// file is left beside it. Reading the file back yields the full path, so a relative stored entry
// expands to the path that was given.
TEST_P(IniWrite, KeepsTheOtherLinesAndPutsTheEntryLast) {
    const write_case& c = GetParam();
    if (c.exists) write_text(ini, c.before);
    shared_ini_write_disc(expand(c.path).c_str());
    EXPECT_EQ(read_text(ini), c.after + "disc=" + c.stored + "\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(ini + ".new")) << c.what;
    char out[1024];
    ASSERT_EQ(shared_ini_read_disc(out, sizeof out), 0) << c.what;
    EXPECT_EQ(std::string(out), expand(c.path)) << c.what;
}

// Two of these lines with their breaks make 8,002 bytes. A third line of 301 bytes would pass
// 8,191 and is dropped, while "[z]\n" (4 bytes) still fits at 8,006.
const std::string LONG_A(4000, 'a'), LONG_B(4000, 'b');

// A line of 9,000 bytes is dropped whole, but the lines after it are kept. A line holding "disc="
// past byte 1,023 is kept unchanged, because it is no entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        write_case{"no file yet", false, "", "/d/game.cue", HEADER, "/d/game.cue"},
        write_case{"empty file", true, "", "/d/game.cue", HEADER, "/d/game.cue"},
        write_case{"only disc lines", true, "disc=a\n  DISC=b\ndiscs=1\n", "/d/game.cue", HEADER, "/d/game.cue"},
        write_case{"the entry moves to the end", true, "[paths]\ndisc=old.cue\n[video]\nfilter=3\n", "/d/game.cue",
                   "[paths]\n[video]\nfilter=3\n", "/d/game.cue"},
        write_case{"a last line without a break gets one", true, "[video]\nfilter=3", "/d/game.cue",
                   "[video]\nfilter=3\n", "/d/game.cue"},
        write_case{"long lines are kept whole", true,
                   "[a]\r\n" + std::string(1023, 'x') + "disc=/evil.bin\n[b]\n", "/d/game.cue",
                   "[a]\r\n" + std::string(1023, 'x') + "disc=/evil.bin\n[b]\n", "/d/game.cue"},
        write_case{"the kept lines stay below 8,192 bytes", true,
                   LONG_A + "\n" + LONG_B + "\n" + std::string(300, 'c') + "\n[z]\n", "/d/game.cue",
                   LONG_A + "\n" + LONG_B + "\n[z]\n", "/d/game.cue"},
        write_case{"a line of 8,192 bytes or more is dropped whole", true,
                   std::string(9000, 'q') + "\n[k]\n", "/d/game.cue", "[k]\n", "/d/game.cue"},
        write_case{"inside the program folder: relative", false, "", "{P}data/game.cue", HEADER, "data/game.cue"},
        write_case{"inside, with backslashes", false, "", "{P}data\\game.cue", HEADER, "data\\game.cue"},
        write_case{"elsewhere: whole", false, "", "/elsewhere/game.cue", HEADER, "/elsewhere/game.cue"},
        // The mark belongs to the file: it stays at its start, never before
        // a line that is no longer first.
        write_case{"a marked file stays marked when its first line goes", true,
                   "\xEF\xBB\xBF" "disc=old.cue\n[video]\nfilter=3\n", "/d/game.cue",
                   "\xEF\xBB\xBF[video]\nfilter=3\n", "/d/game.cue"},
        write_case{"a marked file stays marked when its first line stays", true,
                   "\xEF\xBB\xBF[video]\ndisc=old.cue\n", "/d/game.cue", "\xEF\xBB\xBF[video]\n", "/d/game.cue"},
        write_case{"a marked file of disc lines only", true, "\xEF\xBB\xBF" "disc=old.cue\n", "/d/game.cue",
                   "\xEF\xBB\xBF" + HEADER, "/d/game.cue"},
        write_case{"the mark alone", true, "\xEF\xBB\xBF", "/d/game.cue", "\xEF\xBB\xBF" + HEADER, "/d/game.cue"},
        write_case{"a line not in UTF-8 is kept as read", true, "[paths]\nname=Spiel \x96 Grundholt\ndisc=x\n",
                   "/d/game.cue", "[paths]\nname=Spiel \x96 Grundholt\n", "/d/game.cue"}));

// A rewrite seen as the whole file before and after.
struct whole_file_case {
    const char* what;
    std::string before;  // the whole file
    const char* path;
    std::string after;  // the whole file
};

// Checks the whole file after a rewrite, including its encoding, rather than the kept lines plus a
// trailing entry.
class IniWriteWholeFile : public SharedIni, public ::testing::WithParamInterface<whole_file_case> {};

TEST_P(IniWriteWholeFile, KeepsTheEncodingAndTheOtherLines) {
    const whole_file_case& c = GetParam();
    write_text(ini, c.before);
    // The path is used as given, with no "{P}", so every case here lies outside the program folder
    // and is stored whole.
    shared_ini_write_disc(c.path);
    EXPECT_EQ(read_text(ini), c.after) << c.what;
    EXPECT_FALSE(std::filesystem::exists(ini + ".new")) << c.what;
    char out[1024];
    ASSERT_EQ(shared_ini_read_disc(out, sizeof out), 0) << c.what;
    EXPECT_EQ(std::string(out), c.path) << c.what;
}

const std::u16string UNITS_3000(3000, u'\u6E38');

// A UTF-16 file is written back in UTF-16, behind its mark: its other lines
// as their units were, the entry and the header as units too.
INSTANTIATE_TEST_SUITE_P(
    Utf16, IniWriteWholeFile,
    ::testing::Values(
        whole_file_case{"the entry moves to the end",
                         utf16le_file(u"[paths]\r\ndisc=old.cue\r\n[video]\r\nfilter=3\r\n"), "/d/game.cue",
                         utf16le_file(u"[paths]\r\n[video]\r\nfilter=3\r\ndisc=/d/game.cue\n")},
        whole_file_case{"only disc lines: the header", utf16le_file(u"disc=a\n"), "/d/game.cue",
                         utf16le_file(u"; Grundholt settings shared by the original and HD programs\n[paths]\n"
                                      u"disc=/d/game.cue\n")},
        whole_file_case{"the mark alone", utf16le_file(u""), "/d/game.cue",
                         utf16le_file(u"; Grundholt settings shared by the original and HD programs\n[paths]\n"
                                      u"disc=/d/game.cue\n")},
        whole_file_case{"a last line without a break gets one", utf16le_file(u"[video]\nfilter=3"), "/d/game.cue",
                         utf16le_file(u"[video]\nfilter=3\ndisc=/d/game.cue\n")},
        whole_file_case{"a path beyond ASCII", utf16le_file(u"[paths]\n"), "/d/Spiel \xE2\x80\x93 \xE6\xB8\xB8.cue",
                         utf16le_file(u"[paths]\ndisc=/d/Spiel \u2013 \u6E38.cue\n")},
        whole_file_case{"a line that does not decode is kept as its units",
                         utf16le_file(u"name=") + "\x3D\xD8" + utf16le_units(u"\n"), "/d/game.cue",
                         utf16le_file(u"name=") + "\x3D\xD8" + utf16le_units(u"\ndisc=/d/game.cue\n")},
        whole_file_case{"half a unit at the end is no text and goes", utf16le_file(u"[video]\n") + "x", "/d/game.cue",
                         utf16le_file(u"[video]\ndisc=/d/game.cue\n")},
        // 6,002 bytes of units are kept, another 6,002 would pass 8,191.
        whole_file_case{"the kept lines stay below 8,192 bytes as stored",
                         utf16le_file(UNITS_3000 + u"\n" + UNITS_3000 + u"\n[z]\n"), "/d/game.cue",
                         utf16le_file(UNITS_3000 + u"\n[z]\ndisc=/d/game.cue\n")}),
    [](const ::testing::TestParamInfo<whole_file_case>& info) { return param_name(info.param.what); });

// A file without a mark whose first line is an entry and whose next line
// begins with a mark's bytes: with the entry dropped, that line would come
// first and the file would read back as marked, so the entry goes first.
INSTANTIATE_TEST_SUITE_P(
    MarkBytesInAPlainFile, IniWriteWholeFile,
    ::testing::Values(
        whole_file_case{"the bytes of a UTF-16 mark", "disc=old.cue\n\xFF\xFE[video]\nfilter=3\n", "/d/game.cue",
                        "disc=/d/game.cue\n\xFF\xFE[video]\nfilter=3\n"},
        whole_file_case{"the bytes of a UTF-8 mark", "disc=old.cue\n\xEF\xBB\xBF[video]\n", "/d/game.cue",
                        "disc=/d/game.cue\n\xEF\xBB\xBF[video]\n"},
        whole_file_case{"half a UTF-8 mark stays before the entry", "disc=old.cue\n\xEF\xBB[video]\n", "/d/game.cue",
                        "\xEF\xBB[video]\ndisc=/d/game.cue\n"},
        whole_file_case{"mark bytes on a later line stay before the entry",
                        "disc=old.cue\n[video]\n\xFF\xFE" "filter=3\n", "/d/game.cue",
                        "[video]\n\xFF\xFE" "filter=3\ndisc=/d/game.cue\n"}),
    [](const ::testing::TestParamInfo<whole_file_case>& info) { return param_name(info.param.what); });

// The path's bytes are not UTF-8, so they cannot be written into a UTF-16 file. The file must stay
// byte-for-byte as it was, with no `.new` file left over.
TEST_F(SharedIni, AUtf16FileIsLeftAsItIsForAPathThatIsNotUtf8) {
    // A Linux name's bytes that are not UTF-8 have no UTF-16 form.
    const std::string before = utf16le_file(u"[paths]\ndisc=old.cue\n");
    write_text(ini, before);
    shared_ini_write_disc("/d/g\xE9me.cue");
    EXPECT_EQ(read_text(ini), before);
    EXPECT_FALSE(std::filesystem::exists(ini + ".new"));
}

// Matching the program folder ignores letter case, so the upper-cased folder is still shortened to
// "data/game.cue". The `ASSERT_NE` makes sure the folder path has letters to change.
TEST_F(SharedIni, ProgramFolderInOtherLetterCaseIsShortenedToo) {
    std::string upper = folder.path;
    for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
    ASSERT_NE(upper, folder.path);
    shared_ini_write_disc((upper + "/data/game.cue").c_str());
    EXPECT_EQ(read_text(ini), HEADER + "disc=data/game.cue\n");
    // The folder's name followed by more letters is another folder.
    shared_ini_write_disc((folder.path + "x/game.cue").c_str());
    // The second write keeps the header lines from the first and replaces the old entry. Its path
    // shares only a prefix with the folder, so it is stored whole.
    EXPECT_EQ(read_text(ini), HEADER + "disc=" + folder.path + "x/game.cue\n");
}

// A folder named `grundholt.ini.new` stands where the new file would be made, so the write fails.
// The old file must still read exactly as it did before.
TEST_F(SharedIni, AFailedWriteLosesNothing) {
    const std::string before = "[video]\nfilter=3\ndisc=/old.cue\n";
    write_text(ini, before);
    // The new file cannot be made where it would be written.
    make_folder(ini + ".new");
    shared_ini_write_disc("/d/new.cue");
    EXPECT_EQ(read_text(ini), before);
}

TEST_F(SharedIni, AFileThatIsThereButCannotBeReadIsLeftAsItIs) {
    // A link to itself: there, but no open succeeds (ELOOP), so its lines
    // cannot be kept and nothing replaces it.
    std::filesystem::create_symlink("grundholt.ini", ini);
    shared_ini_write_disc("/d/new.cue");
    // The link must still be a link afterwards, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_FALSE(std::filesystem::exists(ini + ".new"));
}

}  // namespace

// Finding the disc: the disc test, .cue sheets, the folder search and the
// order of the whole search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/platform.h"
#include "core/core.h"
#include "disc/disc.h"
#include "tests/disc/disc_fixture.h"
#include "tests/disc/utf16_text.h"
#include "tests/log_capture.h"

namespace {

// The separator as a string, for building the relative paths that put_game and folder.at take.
const std::string SEP(1, PLATFORM_PATH_SEPARATOR);

// Every test starts with headless set and choose_disc cleared, so no dialog opens, and with
// program_dir pointing into the scratch folder so the search stays inside it.
class DiscSearch : public ::testing::Test {
protected:
    scratch_folder folder;
    log_capture log;
    // Captured at construction because tests change the working directory; TearDown restores it
    // before scratch_folder's destructor removes the folder.
    std::string saved_cwd = std::filesystem::current_path().string();
    void SetUp() override {
        headless = 1;
        choose_disc = 0;
        // snprintf copies into the fixed-size global program_dir, truncating rather than
        // overrunning.
        snprintf(program_dir, sizeof program_dir, "%s", folder.path.c_str());
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd);
        // Resets program_dir to "." so no later test searches a removed scratch folder.
        snprintf(program_dir, sizeof program_dir, ".");
    }
    // Writes a minimal disc under the scratch folder and returns its full path; a different
    // application id makes a disc that is not this game.
    std::string put_game(const std::string& relative, const std::string& application = "cdi_loader") {
        mkdisc_image image = game_image(application);
        std::string path = folder.at(relative);
        write_image(image, path);
        return path;
    }
};

// ---- the disc test ----

struct identifier_case {
    const char* what;
    std::string field;  // the 128 bytes of the identifier (padded with blanks)
    bool passes;
};

class DiscIdentifier : public DiscSearch, public ::testing::WithParamInterface<identifier_case> {};

TEST_P(DiscIdentifier, IsNormalisedBeforeTheComparison) {
    const identifier_case& c = GetParam();
    mkdisc_image image = game_image();
    std::vector<uint8_t> bytes = mkdisc_build(image);
    std::string field = c.field;
    field.resize(128, ' ');
    // Offset 574 of the label's user data holds the 128-byte identifier; padding with blanks to
    // the full 128 bytes leaves none of the built label's text behind.
    memcpy(user_data(bytes, 16) + 574, field.data(), 128);
    std::string path = folder.at("disc.bin");
    write_bytes(path, bytes);
    // disc_image_is_game answers 1 or 0, not the 0 or -1 of the other calls.
    EXPECT_EQ(disc_image_is_game(path.c_str()), c.passes ? 1 : 0) << c.what;
}

// Leading blanks and forward slashes are skipped, case is ignored, and the name ends at a NUL, at
// trailing blanks or at the field's end. The 118-blank case puts the name in the last ten bytes,
// so the end of the field terminates it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscIdentifier,
    ::testing::Values(identifier_case{"plain", "cdi_loader", true},
                      identifier_case{"slash and capitals", "/CDI_LOADER", true},
                      identifier_case{"blanks and slashes mixed before", "  / /cdi_loader   ", true},
                      identifier_case{"ends at a NUL", std::string("cdi_loader\0junk", 15), true},
                      identifier_case{"ends after 128 bytes", std::string(118, ' ') + "cdi_loader", true},
                      identifier_case{"longer name", "cdi_loader2", false},
                      identifier_case{"shorter name", "cdi_loade", false},
                      identifier_case{"blank inside", "cdi loader", false},
                      identifier_case{"backslash is not skipped", "\\cdi_loader", false},
                      identifier_case{"tab is not a blank", "cdi_loader\t", false},
                      identifier_case{"empty", "", false},
                      identifier_case{"another title", "cdi_other", false}));

TEST_F(DiscSearch, DiscTestNeedsTheWholeLabelAndCdi) {
    mkdisc_image image = game_image();
    std::vector<uint8_t> bytes = mkdisc_build(image);
    std::string path = folder.at("disc.bin");
    // The byte just past sector 16's user data: 16 × 2352 + 24 + 2048 = 39,704. The label is
    // complete exactly when the file has this many bytes.
    const size_t label_end = 16 * 2352 + 24 + 2048;
    write_bytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + label_end));
    EXPECT_EQ(disc_image_is_game(path.c_str()), 1);
    write_bytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + label_end - 1));
    EXPECT_EQ(disc_image_is_game(path.c_str()), 0);
    image.standard_id = "CD-X ";
    write_image(image, path);
    EXPECT_EQ(disc_image_is_game(path.c_str()), 0);
    EXPECT_EQ(disc_image_is_game(folder.at("missing.bin").c_str()), 0);
    // A folder path is refused like the other cases, and none of the refusals logs anything.
    EXPECT_EQ(disc_image_is_game(folder.path.c_str()), 0);  // a folder
    EXPECT_TRUE(log.lines().empty());
}

// ---- .cue sheets ----

struct cue_case {
    const char* what;
    const char* sheet;     // where the sheet lies in the folder ("" = none written)
    std::string text;      // the sheet's text
    const char* argument;  // the path given, in the folder
    const char* expected;  // the resolved path in the folder ("" = out stays empty)
    int result;
};

class CueSheet : public DiscSearch, public ::testing::WithParamInterface<cue_case> {};

// Two real discs in g show which name was picked; out starts as "junk" so each case proves the
// call wrote it.
TEST_P(CueSheet, ResolvesToTheFirstQuotedFileName) {
    const cue_case& c = GetParam();
    put_game("g" + SEP + "game.bin");
    put_game("g" + SEP + "other.bin");
    if (*c.sheet) write_text(folder.at(c.sheet), c.text);
    char out[1024] = "junk";
    EXPECT_EQ(resolve_disc_path(folder.at(c.argument).c_str(), out, sizeof out), c.result) << c.what;
    EXPECT_EQ(std::string(out), *c.expected ? folder.at(c.expected) : "") << c.what;
}

// Only a FILE line that starts the line in upper case with a quoted name counts, and the first
// such line wins. A missing named file still writes its path into out, a sheet with no FILE line
// gives the sheet itself, and a name or line too long to hold empties out instead of falling
// through to a later line. A UTF-16 LE sheet is recognised by its mark; without the mark no FILE
// line is found, and an unpaired surrogate fails the conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, CueSheet,
    ::testing::Values(
        cue_case{"names the data file", "g/game.cue", "FILE \"game.bin\" BINARY\n  TRACK 01 MODE2/2352\n",
                 "g/game.cue", "g/game.bin", 0},
        cue_case{"upper-case extension", "g/GAME.CUE", "FILE \"game.bin\" BINARY\n", "g/GAME.CUE", "g/game.bin", 0},
        cue_case{"CR LF line ends", "g/game.cue", "REM made by hand\r\nFILE \"game.bin\" BINARY\r\n", "g/game.cue",
                 "g/game.bin", 0},
        cue_case{"indented, lower-case and unquoted FILE lines are passed over", "g/game.cue",
                 "  FILE \"other.bin\"\nfile \"other.bin\"\nFILE other.bin\nFILE \"game.bin\"\nFILE \"other.bin\"\n",
                 "g/game.cue", "g/game.bin", 0},
        cue_case{"a long line is not read in pieces", "g/game.cue",
                 "REM " + std::string(507, 'x') + "FILE \"other.bin\"\nFILE \"game.bin\"\n", "g/game.cue",
                 "g/game.bin", 0},
        cue_case{"no FILE line: the sheet itself", "g/game.cue", "TRACK 01 MODE2/2352\n", "g/game.cue",
                 "g/game.cue", -1},
        cue_case{"no sheet: the path itself", "", "", "g/none.cue", "g/none.cue", -1},
        cue_case{"named file missing", "g/game.cue", "FILE \"gone.bin\" BINARY\n", "g/game.cue", "g/gone.bin", -1},
        cue_case{"a name too long for the buffer is not found", "g/game.cue",
                 "FILE \"" + std::string(1100, 'n') + ".bin\" BINARY\n", "g/game.cue", "", -1},
        cue_case{"a FILE line too long to hold is not passed over for a later one", "g/game.cue",
                 "FILE " + std::string(9000, ' ') + "\"other.bin\"\nFILE \"game.bin\"\n", "g/game.cue", "", -1},
        cue_case{"a .bin stays as it is", "", "", "g/game.bin", "g/game.bin", 0},
        cue_case{"a byte order mark before the FILE line is skipped", "g/game.cue",
                 "\xEF\xBB\xBF" "FILE \"game.bin\" BINARY\n", "g/game.cue", "g/game.bin", 0},
        cue_case{"a mark before a later line is text", "g/game.cue",
                 "REM\n\xEF\xBB\xBF" "FILE \"other.bin\"\nFILE \"game.bin\"\n", "g/game.cue", "g/game.bin", 0},
        // Names on Linux are bytes: no code page converts them.
        cue_case{"a line not in UTF-8 keeps its bytes", "g/game.cue", "FILE \"g\xE9me.bin\" BINARY\n",
                 "g/game.cue", "g/g\xE9me.bin", -1},
        // Notepad's "Unicode": UTF-16 LE behind its mark.
        cue_case{"a UTF-16 sheet", "g/game.cue", utf16le_file(u"REM made by hand\r\nFILE \"game.bin\" BINARY\r\n"),
                 "g/game.cue", "g/game.bin", 0},
        cue_case{"a UTF-16 sheet without its mark names no file", "g/game.cue",
                 utf16le_units(u"FILE \"game.bin\" BINARY\r\n"), "g/game.cue", "g/game.cue", -1},
        cue_case{"a UTF-16 name with an unpaired surrogate names no file", "g/game.cue",
                 utf16le_file(u"FILE \"") + "\x3D\xD8" + utf16le_units(u"game.bin\"\nFILE \"other.bin\"\n"),
                 "g/game.cue", "", -1},
        cue_case{"a UTF-16 FILE line too long to hold is not passed over for a later one", "g/game.cue",
                 utf16le_file(u"FILE " + std::u16string(5000, u' ') + u"\"other.bin\"\nFILE \"game.bin\"\n"),
                 "g/game.cue", "", -1}));

// The file's name holds an en dash and a CJK character; the sheet must resolve to the same UTF-8
// bytes put_game used.
TEST_F(DiscSearch, AUtf16SheetNamesItsFileInUtf8) {
    // Linux's names are bytes, in UTF-8 here.
    const std::string bin = put_game("g" + SEP + "Spiel \xE2\x80\x93 \xE6\xB8\xB8.bin");
    // utf16le_file adds the UTF-16 LE byte order mark that the resolver needs to read the sheet as
    // UTF-16.
    write_text(folder.at("g" + SEP + "sheet.cue"), utf16le_file(u"FILE \"Spiel \u2013 \u6E38.bin\" BINARY\r\n"));
    char out[1024];
    EXPECT_EQ(resolve_disc_path(folder.at("g" + SEP + "sheet.cue").c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), bin);
}

// A bare sheet name has no folder part, so the named file resolves against the working directory
// and out stays relative.
TEST_F(DiscSearch, BareSheetNamesResolveInTheCurrentFolder) {
    put_game("g" + SEP + "game.bin");
    write_text(folder.at("g" + SEP + "game.cue"), "FILE \"game.bin\" BINARY\n");
    // Exactly four characters: not taken for a sheet, but tested as a disc.
    put_game("g" + SEP + ".cue");
    std::filesystem::current_path(folder.at("g"));
    char out[1024];
    EXPECT_EQ(resolve_disc_path("game.cue", out, sizeof out), 0);
    EXPECT_STREQ(out, "game.bin");
    EXPECT_EQ(resolve_disc_path(".cue", out, sizeof out), 0);
    EXPECT_STREQ(out, ".cue");
    // Cut to the buffer, "game.binx" would become the game's "game.bin".
    write_text(folder.at("g" + SEP + "cut.cue"), "FILE \"game.binx\" BINARY\n");
    // Room for eight characters and a NUL: "game.binx" needs ten bytes, so the call fails and
    // empties out.
    char small[9] = "junk";
    EXPECT_EQ(resolve_disc_path("cut.cue", small, sizeof small), -1);
    EXPECT_STREQ(small, "");
}

// ---- one folder ----

TEST_F(DiscSearch, FolderSearchTakesTheFirstGameDiscInListingOrder) {
    // Only .bin names are candidates, matched regardless of case: notes.txt holds a game but is
    // not listed, a_other.bin is listed but is not this game, and dir.bin is a folder.
    put_game("f" + SEP + "a_other.bin", "cdi_other");
    put_game("f" + SEP + "zz.bin");
    put_game("f" + SEP + "GAME2.BIN");
    put_game("f" + SEP + "notes.txt");
    make_folder(folder.at("f" + SEP + "dir.bin"));
    std::string f = folder.at("f");

    std::vector<std::string> listed;
    char name[800];
    platform_find* find = platform_find_first((f + SEP + "*.bin").c_str(), name, sizeof name);
    ASSERT_NE(find, nullptr);
    // do-while because platform_find_first has already produced the first name.
    do listed.push_back(name);
    while (platform_find_next(find, name, sizeof name));
    platform_find_close(find);
    // Sorted because listing order is up to the file system; the check is only that the pattern
    // matches these four.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"GAME2.BIN", "a_other.bin", "dir.bin", "zz.bin"}));

    // The expected answer is whichever of the two game discs the listing returns first, the same
    // order find_disc_in_folder uses.
    std::string first;
    find = platform_find_first((f + SEP + "*.bin").c_str(), name, sizeof name);
    do
        if (!strcmp(name, "zz.bin") || !strcmp(name, "GAME2.BIN")) {
            first = name;
            break;
        }
    while (platform_find_next(find, name, sizeof name));
    platform_find_close(find);

    char out[1024];
    ASSERT_EQ(find_disc_in_folder(f.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), f + SEP + first);
}

TEST_F(DiscSearch, FolderSearchFindsNothing) {
    // cue_only holds its game only as game.img behind a sheet, which the folder search does not
    // read; missing is never created.
    put_game("other" + SEP + "x.bin", "cdi_other");
    put_game("cue_only" + SEP + "game.img");
    write_text(folder.at("cue_only" + SEP + "game.cue"), "FILE \"game.img\" BINARY\n");
    make_folder(folder.at("empty"));
    char out[1024] = "junk";
    for (const char* sub : {"other", "cue_only", "empty", "missing"}) {
        // out must be emptied on every failure, including a folder that does not exist.
        EXPECT_EQ(find_disc_in_folder(folder.at(sub).c_str(), out, sizeof out), -1) << sub;
        EXPECT_STREQ(out, "") << sub;
    }
    // A folder whose pattern does not fit its buffer is searched nowhere else.
    std::string long_folder = folder.path + SEP + std::string(700, 'd');
    EXPECT_EQ(find_disc_in_folder(long_folder.c_str(), out, sizeof out), -1);
}

// ---- the whole search ----

struct order_case {
    const char* what;
    std::vector<std::string> discs;  // game discs, relative to the folder
    const char* expected;            // as the search spells it: P = program_dir, C = "."
};

class SearchOrder : public DiscSearch, public ::testing::WithParamInterface<order_case> {};

// The program's folder lies six levels down, the current folder five, so the
// search (a folder and four parents) never leaves the scratch folder.
TEST_P(SearchOrder, FoldersAreSearchedInTheirOrder) {
    const order_case& c = GetParam();
    // From p the four parents are e, d, c and b, so a disc directly in a is out of reach.
    std::string program = folder.at("a/b/c/d/e/p");
    // The four parents of z reach v, which is why v/rom/x.bin is found.
    std::string current = folder.at("v/w/x/y/z");
    make_folder(program);
    make_folder(current);
    snprintf(program_dir, sizeof program_dir, "%s", program.c_str());
    std::filesystem::current_path(current);
    for (const std::string& d : c.discs) put_game(d);
    std::string expected = c.expected;
    // Only the P prefix is expanded; current-folder cases keep the "./" spelling the search
    // produces.
    if (expected.rfind("P", 0) == 0) expected = program + expected.substr(1);
    char out[1024];
    // A null argument runs the whole search order.
    int result = disc_search(nullptr, out, sizeof out);
    EXPECT_EQ(result, expected.empty() ? -1 : 0) << c.what;
    EXPECT_EQ(std::string(out), expected) << c.what;
}

// Each folder is tried as rom, then data, then itself, before moving to its parent. The program
// folder and its four parents all come before the current folder and its parents, and a game disc
// named .cue is not picked up by the folder search.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchOrder,
    ::testing::Values(
        order_case{"rom first", {"a/b/c/d/e/p/x.bin", "a/b/c/d/e/p/data/x.bin", "a/b/c/d/e/p/rom/x.bin"},
                   "P/rom/x.bin"},
        order_case{"then data", {"a/b/c/d/e/p/x.bin", "a/b/c/d/e/p/data/x.bin"}, "P/data/x.bin"},
        order_case{"then the folder itself", {"a/b/c/d/e/rom/x.bin", "a/b/c/d/e/p/x.bin"}, "P/x.bin"},
        order_case{"then the parent's rom", {"a/b/c/d/e/rom/x.bin", "a/b/c/d/x.bin"}, "P/../rom/x.bin"},
        order_case{"four parents up", {"a/b/x.bin", "v/w/x/y/z/x.bin"}, "P/../../../../x.bin"},
        order_case{"five up is too far: the current folder", {"a/x.bin", "v/w/x/y/z/data/x.bin"}, "./data/x.bin"},
        order_case{"the current folder's parents", {"v/rom/x.bin"}, "./../../../../rom/x.bin"},
        order_case{"program folder before the current one", {"v/w/x/y/z/rom/x.bin", "a/b/c/x.bin"},
                   "P/../../../x.bin"},
        order_case{"nothing anywhere", {"a/x.bin", "v/w/x/y/z/game.cue"}, ""}));

TEST_F(DiscSearch, TheArgumentAloneDecides) {
    put_game("data" + SEP + "x.bin");
    // The sheet's relative name resolves against the sheet's own folder, not the working
    // directory.
    write_text(folder.at("g.cue"), "FILE \"data" + SEP + "x.bin\"\n");
    char out[1024];
    // With an argument the search goes no further: a missing sheet fails even though data/x.bin
    // would be found by the folder search.
    EXPECT_EQ(disc_search(folder.at("missing.cue").c_str(), out, sizeof out), -1);
    EXPECT_EQ(disc_search(folder.at("g.cue").c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), folder.at("data" + SEP + "x.bin"));
}

TEST_F(DiscSearch, TheIniEntryComesBeforeTheFolders) {
    std::string ini_disc = put_game("elsewhere" + SEP + "mine.bin");
    put_game("data" + SEP + "x.bin");
    // The ini lies in program_dir, and its relative disc path resolves against that folder.
    write_text(folder.at("grundholt.ini"), "[paths]\ndisc=elsewhere" + SEP + "mine.bin\n");
    char out[1024];
    EXPECT_EQ(disc_search(nullptr, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), ini_disc);

    // An entry naming nothing valid is logged, and the search falls back to the folders and still
    // succeeds.
    write_text(folder.at("grundholt.ini"), "disc=gone.cue\n");
    EXPECT_EQ(disc_search(nullptr, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), folder.at("data" + SEP + "x.bin"));
    EXPECT_TRUE(log.has("grundholt.ini: disc image '" + folder.at("gone.cue") + "' not found or not this game"));
}

TEST_F(DiscSearch, TheDialogGivesUpWithoutAWindowSystemOrUnderHeadless) {
    make_folder(folder.at("a/b/c/d/e"));
    // Five levels down keeps the current folder's four parents inside the scratch folder.
    std::filesystem::current_path(folder.at("a/b/c/d/e"));
    char out[1024] = "junk";
    // Covers all four combinations of headless and choose_disc; each time the dialog returns -1
    // and empties out, and the search finds nothing.
    for (int h : {1, 0}) {
        headless = h;
        for (int first : {0, 1}) {
            choose_disc = first;
            EXPECT_EQ(choose_disc_dialog(out, sizeof out), -1);
            EXPECT_STREQ(out, "");
            EXPECT_EQ(disc_search(nullptr, out, sizeof out), -1);
        }
    }
    // Giving up writes no ini file into the program folder.
    EXPECT_FALSE(std::filesystem::exists(folder.at("grundholt.ini")));
}

}  // namespace

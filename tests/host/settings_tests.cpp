// The settings file: what a line must look like to count, the last line
// winning, the remainders of each build, the options winning over the file,
// and a rewrite that never loses the old file and says once when it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "host/host.h"
#include "host/window.h"
#include "state/end_field.h"
#include "tests/core/param_name.h"
#include "tests/host/saves_folder.h"
#include "tests/host_files.h"
#include "tests/log_capture.h"

namespace {

// Every test reads and writes the settings through this path: the build's own settings file name
// inside the saves folder that SetUp chooses.
std::string settings_file() { return std::string(saves_dir) + "/" + host_build.settings_file; }

// Each test starts in a fresh saves folder with the display globals at their defaults and no
// option marked as given, so no value from one test reaches the next. TearDown deletes the folder
// and everything written in it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_test_saves_folder("settings");
        aspect_mode = 0;
        filter_mode = host_build.default_filter;
        fullscreen_setting = 0;
        is_fullscreen = 0;
        // With these flags clear, settings_read takes each value from the file. A set flag keeps
        // the option's value instead, as OptionsWinOverTheFile shows.
        aspect_from_cmdline = filter_from_cmdline = runahead_from_cmdline = smooth_from_cmdline = 0;
        // Run-ahead 1 is the value the line cases expect when the file says nothing about it.
        set_run_ahead(1);
        smooth_set(1);
        // settings_changed writes nothing while headless is set (see HeadlessChangesWriteNothing),
        // so the tests that save need it cleared.
        headless = 0;
    }
    void TearDown() override { std::filesystem::remove_all(saves_dir); }
    // This replaces the whole file. The temporary stream closes at the end of the statement, so
    // the file is complete before settings_read opens it.
    void write(const std::string& text) { std::ofstream(settings_file()) << text; }
    std::string read() { return host_file_text(settings_file()); }
};

// A null text means no file is written at all. Filter is given for both builds because their
// defaults and remainders differ: filter 9 gives 3 in the HD build and 1 in the standard one.
struct line_case {
    const char* what;
    const char* text;
    i32 aspect, filter_hd, filter_standard, fullscreen, runahead;
};
// This makes gtest print a failing case by its description rather than by its raw fields.
void PrintTo(const line_case& c, std::ostream* os) { *os << c.what; }

// The defaults: aspect 0, filter 5 (HD) or 0, windowed, run-ahead 1.
const line_case line_cases[] = {
    {"no file changes nothing", nullptr, 0, 5, 0, 0, 1},
    {"all five lines", "aspect=2\nfilter=3\nfullscreen=1\nrunahead=3\nsmooth=0\n", 2, 3, 3, 1, 3},
    {"filter 9 is the remainder of each build", "filter=9\n", 0, 3, 1, 0, 1},
    {"aspect 6 gives 2", "aspect=6\n", 2, 5, 0, 0, 1},
    {"a blank before the equals sign is ignored", "aspect =2\n", 0, 5, 0, 0, 1},
    {"a blank before the key is ignored", " aspect=2\n", 0, 5, 0, 0, 1},
    {"blanks after the equals sign are read", "aspect=  3\n", 3, 5, 0, 0, 1},
    {"no number is ignored", "aspect=x\nfilter=\n", 0, 5, 0, 0, 1},
    {"the last line wins", "aspect=1\naspect=3\n", 3, 5, 0, 0, 1},
    {"other lines are ignored", "[display]\nsize=5\naspect=1\n", 1, 5, 0, 0, 1},
    {"a negative aspect counts back from the top", "aspect=-1\n", 3, 5, 0, 0, 1},
    {"a huge number is clamped, not undefined", "aspect=99999999999999999999\nrunahead=-99999999999\n", 3, 5, 0, 0,
     0},
    {"run-ahead is clamped to 3", "runahead=7\n", 0, 5, 0, 0, 3},
    // Notepad's UTF-8 byte order mark belongs to the file, not to its first line.
    {"a byte order mark before the first line", "\xEF\xBB\xBF" "aspect=2\nfilter=3\n", 2, 3, 3, 0, 1},
    {"the mark alone", "\xEF\xBB\xBF", 0, 5, 0, 0, 1},
    {"part of a mark is text", "\xEF\xBB" "aspect=2\nfilter=3\n", 0, 3, 3, 0, 1},
    {"a mark before a later line is text", "filter=1\n\xEF\xBB\xBF" "aspect=2\n", 0, 1, 1, 0, 1},
    {"a mark after a blank is text", " \xEF\xBB\xBF" "aspect=2\n", 0, 5, 0, 0, 1},
};

class SettingsLineTest : public SettingsTest, public ::testing::WithParamInterface<line_case> {};

TEST_P(SettingsLineTest, IsReadAsTheFileSays) {
    const line_case& c = GetParam();
    // Without text no file exists, and the SetUp defaults must come through settings_read
    // unchanged.
    if (c.text) write(c.text);
    settings_read();
    EXPECT_EQ(aspect_mode, c.aspect);
    EXPECT_EQ(filter_mode, host_build.hd ? c.filter_hd : c.filter_standard);
    EXPECT_EQ(fullscreen_setting, c.fullscreen);
    EXPECT_EQ(run_ahead_frames, c.runahead);
}
// param_name turns each description into the test's name, so descriptions must stay distinct.
INSTANTIATE_TEST_SUITE_P(Lines, SettingsLineTest, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// The first line is 127 'x's followed by "aspect=2". Read in pieces of 127, its second piece
// starts at the key and counts as a line of its own. The 126 'y's and their newline fit in one
// piece, so the filter line after them is read as usual.
TEST_F(SettingsTest, ALongLineIsReadOnInPiecesOf127) {
    write(std::string(127, 'x') + "aspect=2\n" + std::string(126, 'y') + "\nfilter=1\n");
    settings_read();
    EXPECT_EQ(aspect_mode, 2);  // the second piece begins with the key
    EXPECT_EQ(filter_mode, 1);
}

TEST_F(SettingsTest, BehindAMarkTheFirstLineIsReadInPiecesFromItsKey) {
    // The mark's three bytes do not count toward the first piece, so the 127 'x's still end
    // exactly where the key begins.
    write("\xEF\xBB\xBF" + std::string(127, 'x') + "aspect=2\n");
    settings_read();
    EXPECT_EQ(aspect_mode, 2);
}

// A file that Notepad saved keeps its first setting when the program
// rewrites it, and is written without the mark.
TEST_F(SettingsTest, AMarkedFileKeepsItsFirstSettingAcrossARewrite) {
    write("\xEF\xBB\xBF" "aspect=2\nfilter=3\n");
    settings_read();
    settings_save();
    // The two lines "aspect=2\n" and "filter=3\n" take 9 characters each, 18 in all. Matching them
    // at offset 0 shows the mark is gone and the first setting was kept.
    EXPECT_EQ(read().substr(0, 18), "aspect=2\nfilter=3\n");
}

// All four options are marked as given while the file says otherwise, so every value set here must
// survive the read. Smooth keeps the 1 that SetUp gave it.
TEST_F(SettingsTest, OptionsWinOverTheFile) {
    write("aspect=3\nfilter=4\nrunahead=0\nsmooth=0\n");
    aspect_mode = 1;
    aspect_from_cmdline = 1;
    filter_mode = 2;
    filter_from_cmdline = 1;
    set_run_ahead(2);
    runahead_from_cmdline = 1;
    smooth_from_cmdline = 1;
    settings_read();
    EXPECT_EQ(aspect_mode, 1);
    EXPECT_EQ(filter_mode, 2);
    EXPECT_EQ(run_ahead_frames, 2);
    EXPECT_EQ(smooth_on, 1);
}

TEST_F(SettingsTest, SmoothIsReadOnlyByTheHdBuild) {
    write("smooth=0\n");
    settings_read();
    // The standard build ignores the line and keeps SetUp's 1.
    EXPECT_EQ(smooth_on, host_build.hd ? 0 : 1);
}

TEST_F(SettingsTest, AFullscreenLineBeatsWindowed) {
    write("fullscreen=2\n");
    // A fullscreen_setting of 0 is not treated as given, so the file's 2 replaces it.
    settings_read();  // --windowed only left the starting value at 0
    EXPECT_EQ(fullscreen_setting, 2);
}

TEST_F(SettingsTest, FullscreenFromTheOptionsStays) {
    write("fullscreen=0\n");
    // A nonzero fullscreen_setting is kept over the file's 0.
    fullscreen_setting = 1;
    settings_read();
    EXPECT_EQ(fullscreen_setting, 1);
}

TEST_F(SettingsTest, SaveWritesTheFiveLines) {
    aspect_mode = 2;
    filter_mode = 1;
    // Save writes is_fullscreen, not fullscreen_setting, as the fullscreen line. The standard
    // build writes smooth=0 even after smooth_set(1).
    is_fullscreen = 1;
    set_run_ahead(3);
    smooth_set(1);
    settings_save();
    EXPECT_EQ(read(), std::string("aspect=2\nfilter=1\nfullscreen=1\nrunahead=3\nsmooth=") +
                          (host_build.hd ? "1" : "0") + "\n");
    // After a save that succeeds, the ".new" file is no longer there.
    EXPECT_FALSE(std::filesystem::exists(settings_file() + ".new"));
}

TEST_F(SettingsTest, SavedSettingsReadBack) {
    aspect_mode = 3;
    filter_mode = 2;
    set_run_ahead(0);
    settings_save();
    // The values are changed after the save, so the test can pass only if settings_read takes them
    // from the file.
    aspect_mode = 0;
    filter_mode = 0;
    set_run_ahead(1);
    settings_read();
    EXPECT_EQ(aspect_mode, 3);
    EXPECT_EQ(filter_mode, 2);
    EXPECT_EQ(run_ahead_frames, 0);
}

// The log says so once; the settings stay in memory.
TEST_F(SettingsTest, AFailedWriteKeepsTheOldFile) {
    write("aspect=3\n");
    // The new file cannot be created: a folder stands in its place.
    std::filesystem::create_directory(settings_file() + ".new");
    log_capture log;
    aspect_mode = 1;
    settings_save();
    aspect_mode = 2;
    settings_save();
    // Neither failed save touched the old file's text.
    EXPECT_EQ(read(), "aspect=3\n");
    // The last value stays in memory even though it was never written.
    EXPECT_EQ(aspect_mode, 2);
    // Two failed saves, yet exactly one log line.
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("settings: ") + host_build.settings_file +
                                                    " cannot be written in " + saves_dir +
                                                    "; the changes are kept until the program ends"});
}

TEST_F(SettingsTest, HeadlessChangesWriteNothing) {
    headless = 1;
    // While headless, a change writes nothing. The second call shows the same call does write once
    // headless is cleared.
    settings_changed();
    headless = 0;
    EXPECT_FALSE(std::filesystem::exists(settings_file()));
    settings_changed();
    EXPECT_TRUE(std::filesystem::exists(settings_file()));
}

}  // namespace

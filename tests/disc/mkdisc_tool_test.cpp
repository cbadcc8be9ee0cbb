// The mkdisc command: an image and sheet made from host files read back
// through the disc search and the file system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "disc/disc.h"
#include "tests/disc/disc_fixture.h"
#include "tests/log_capture.h"

namespace {

// Quotes the tool's path, drops its error output, and returns the status `system` gives. That
// status is 0 only when the tool succeeds, so the tests compare it with 0 or expect nonzero.
int run(const std::string& arguments) {
    std::string command = std::string("\"") + MKDISC_TOOL + "\" " + arguments + " 2>/dev/null";
    return system(command.c_str());
}

TEST(MkdiscTool, WritesAnImageThatTheSearchAndTheWalkAccept) {
    scratch_folder folder;
    log_capture log;
    std::vector<uint8_t> module(5000);
    for (size_t i = 0; i < module.size(); i++) module[i] = (uint8_t)(i * 13);
    write_bytes(folder.at("loader.mod"), module);
    write_text(folder.at("notes.txt"), "hello");
    std::string bin = folder.at("out.bin"), cue = folder.at("out.cue");
    // Builds an image and a sheet holding an empty directory `EMPTY`, the module as
    // `CMDS/cdi_loader` with its attributes and file number given, and `notes` with neither given.
    ASSERT_EQ(run("--cue \"" + cue + "\" --dir EMPTY --file CMDS/cdi_loader=\"" + folder.at("loader.mod") +
                  "\",attr=0x0555,fnum=3 --file notes=\"" + folder.at("notes.txt") + "\" \"" + bin + "\""),
              0);

    char out[1024];
    // The sheet must resolve to exactly the image path that was written.
    ASSERT_EQ(resolve_disc_path(cue.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), bin);
    ASSERT_EQ(disc_open_image(bin.c_str()), 0);
    // Two files are counted, although the image also holds the directories `EMPTY` and `CMDS`.
    ASSERT_EQ(disc_file_count(), 2);
    const disc_file* loader = disc_find_file("cdi_loader");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->attributes, 0x0555);
    EXPECT_EQ(loader->fnum, 3);
    u8* data = nullptr;
    u32 size = 0;
    ASSERT_EQ(disc_load_file(loader, &data, &size), 0);
    ASSERT_EQ(size, 5000u);
    EXPECT_EQ(memcmp(data, module.data(), size), 0);
    free(data);
    disc_close_image();

    // The longest name whose record still holds the attributes and file
    // number; one byte more is refused rather than written without them.
    std::string longest(MKDISC_NAME_MAX, 'n');
    ASSERT_EQ(run("--file " + longest + "=\"" + folder.at("notes.txt") + "\",attr=0x0555,fnum=9 \"" + bin + "\""), 0);
    ASSERT_EQ(disc_open_image(bin.c_str()), 0);
    // The file is looked up by the first 31 bytes of its name. Its attributes and file number must
    // still be those given on the command line.
    const disc_file* named = disc_find_file(longest.substr(0, 31).c_str());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->attributes, 0x0555);
    EXPECT_EQ(named->fnum, 9);
    disc_close_image();
    // One byte past `MKDISC_NAME_MAX` fails both as a file name and as a directory along a path.
    EXPECT_NE(run("--file " + longest + "n=\"" + folder.at("notes.txt") + "\" \"" + bin + "\""), 0);
    EXPECT_NE(run("--dir " + longest + "n/x \"" + bin + "\""), 0);

    // Each of these must fail: an argument with no `=`, a host file that does not exist, and a
    // file number of 256.
    EXPECT_NE(run("--file nothing-to-split \"" + bin + "\""), 0);
    EXPECT_NE(run("--file x=\"" + folder.at("missing") + "\" \"" + bin + "\""), 0);
    EXPECT_NE(run("--file x=\"" + folder.at("notes.txt") + "\",fnum=256 \"" + bin + "\""), 0);
}

}  // namespace

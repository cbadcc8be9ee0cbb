// The program's folder and its saves folder from the program's own file
// name, the fallback when the saves folder's path would not fit, and the
// write test with its warning box. The program's file name and the message
// box are doubles defined here, in place of the Linux build's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "core/core.h"
#include "disc/disc.h"
#include "host/host.h"

namespace {

std::string program_file;  // what the program's own file name is said to be
struct box {
    std::string text, title;
    platform_icon icon;
};
std::vector<box> boxes;

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

size_t platform_program_file(char* out, size_t size) {
    if (size == 0) return 0;
    snprintf(out, size, "%s", program_file.c_str());
    return program_file.size() < size ? program_file.size() : size;
}

int platform_make_dir(const char* path) {
    if (mkdir(path, 0777) == 0 || exists(path)) return 0;
    return -1;
}

void platform_message_box(const char* text, const char* title, platform_icon icon) {
    boxes.push_back({text, title, icon});
}

namespace {

class ProgramFoldersTest : public ::testing::Test {
protected:
    std::string temp;
    void SetUp() override {
        headless = 1;
        boxes.clear();
        // ctest runs the cases at the same time: one folder each.
        temp = ::testing::TempDir() + "program_folders_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string command = "rm -rf '" + temp + "' && mkdir -p '" + temp + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + temp + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
};

TEST_F(ProgramFoldersTest, FoldersComeFromTheProgramsFileName) {
    struct folder_case {
        std::string file;
        std::string program, saves;
    };
    const std::string fits = "/d/" + std::string(PROGRAM_DIR_SIZE - 4, 'p');     // one byte below the size
    const std::string too_long = "/d/" + std::string(PROGRAM_DIR_SIZE - 3, 'p');  // does not fit
    const std::string dir_fits = "/" + std::string(SAVES_DIR_SIZE - 8, 'd');      // its saves folder just fits
    const std::string dir_cut = "/" + std::string(SAVES_DIR_SIZE - 7, 'd');       // its saves folder would be cut
    // 181 characters in 541 bytes of UTF-8: more than the 512 bytes that
    // once held the folder, well within a path the host takes.
    std::string chinese = "/";
    for (int i = 0; i < 180; i++) chinese += "\xE6\xB8\xB8";
    const folder_case cases[] = {
        {"/games/grundholt/grundholt_hd", "/games/grundholt", "/games/grundholt/saves"},
        {"grundholt_hd", ".", "./saves"},
        {"", ".", "./saves"},
        {fits, "/d", "/d/saves"},
        {too_long, ".", "./saves"},
        {dir_fits + "/prog", dir_fits, dir_fits + "/saves"},
        {dir_cut + "/prog", ".", "./saves"},
        {chinese + "/grundholt_hd", chinese, chinese + "/saves"},
    };
    for (const folder_case& c : cases) {
        program_file = c.file;
        setup_program_folders();
        EXPECT_EQ(std::string(program_dir), c.program) << c.file.size() << " " << c.file.substr(0, 40);
        EXPECT_EQ(std::string(saves_dir), c.saves) << c.file.size() << " " << c.file.substr(0, 40);
    }
    remove("saves");  // the cases that fell back made it in the current folder
    rmdir("saves");
}

TEST_F(ProgramFoldersTest, WriteTestLeavesNothingBehind) {
    program_file = temp + "/grundholt_hd";
    headless = 0;
    setup_program_folders();
    EXPECT_TRUE(exists(temp + "/saves"));
    EXPECT_FALSE(exists(temp + "/saves/.write_test"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProgramFoldersTest, UnwritableSavesFolderWarnsUnlessHeadless) {
    FILE* f = fopen((temp + "/saves").c_str(), "w");  // a file where the folder should be
    ASSERT_NE(f, nullptr);
    fclose(f);
    program_file = temp + "/grundholt_hd";
    setup_program_folders();
    EXPECT_TRUE(boxes.empty());

    headless = 0;
    setup_program_folders();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Grundholt");
    EXPECT_EQ(boxes[0].icon, PLATFORM_ICON_WARNING);
    EXPECT_EQ(boxes[0].text, "The game cannot write to its folder:\n\n" + temp +
                                 "/saves\n\nSaves and settings are kept next to the program, so it needs a folder "
                                 "you can write to (not Program Files). The game will run, but nothing will be "
                                 "saved.");
}

// A saves folder whose paths have room for the short name of the test file
// but not for the longest one the program writes there (a quick save's new
// file, 22 characters) warns as an unwritable one: the game could write the
// test file but would lose its quick saves. One byte more room passes.
TEST_F(ProgramFoldersTest, SavesFolderWithoutRoomForTheLongestNameWarns) {
    const std::string longest = "/quicksave_10.state.new";
    struct room_case {
        size_t room;  // bytes of a path buffer left after the saves folder
        size_t boxes;
    };
    const room_case cases[] = {{longest.size() + 1, 0}, {longest.size(), 1}};
    for (const room_case& c : cases) {
        // The program's folder of names of up to 200 characters, so that the
        // saves folder leaves c.room bytes of a path buffer (its NUL among
        // them).
        const size_t saves_size = PLATFORM_PATH_BYTES - c.room;
        std::string folder = temp;
        size_t left = saves_size - strlen("/saves") - folder.size();
        while (left > 1) {
            size_t take = left - 1 <= 200 ? left - 1 : 200;
            if (left - (take + 1) == 1) take--;  // never a last byte that no name can take
            folder += "/" + std::string(take, 'f');
            left -= take + 1;
        }
        ASSERT_EQ(folder.size() + strlen("/saves"), saves_size);
        ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
        program_file = folder + "/grundholt_hd";
        headless = 0;
        boxes.clear();
        setup_program_folders();
        EXPECT_EQ(std::string(saves_dir), folder + "/saves") << c.room;
        EXPECT_EQ(boxes.size(), c.boxes) << c.room;
        EXPECT_FALSE(exists(folder + "/saves/.write_test")) << c.room;
        ASSERT_EQ(system(("rm -rf '" + temp + "'/f*").c_str()), 0);
    }
}

}  // namespace

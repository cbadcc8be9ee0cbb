// The kernel test machine (see os9_test_support.h).
#include "tests/os9/os9_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "disc/disc.h"
#include "tests/host_files.h"
#include "tests/machine_memory.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

int machine_count = 0;

// Every file a test makes lies in the build folder's work folder, named
// after the test: "<suite>.<test>@<pid>_<n>".
std::filesystem::path work_folder() { return GH_OS9_TEST_WORK_DIR; }

std::string test_prefix() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name() + "@";
}

}  // namespace

void os9_test::SetUp() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test_machine_memory();
    if (!dispatch_slots) build_dispatch_table();
    memset(&m68k, 0, sizeof m68k);
    m68k.insn_deadline = INT64_MAX;
    expected_a5 = 0;
    log_level = 1;
    headless = 1;
    running_ahead = 0;
    run_ahead_abort = 0;
    frame_ready = 0;
    use_interpreter = 1;
    os9_exit_handler = nullptr;

    std::string leaf = test_prefix() + std::to_string(getpid()) + "_" + std::to_string(machine_count++);
    saves = work_folder() / leaf;
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);
    snprintf(saves_dir, sizeof saves_dir, "%s", saves.string().c_str());
    captured_log = std::make_unique<log_capture>();

    disc_close_image();
    os9_init();
}

void os9_test::TearDown() {
    disc_close_image();
    captured_log.reset();
    // The children of death tests end without a tear-down and leave their
    // folders (with a 16 MiB memory dump) behind; they have ended by now, so
    // everything under this test's name goes.
    std::error_code ec;
    std::string prefix = test_prefix();
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(work_folder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) leftovers.push_back(it->path());
    for (const auto& path : leftovers) std::filesystem::remove_all(path, ec);
}

u32 os9_test::put_text(u32 address, const std::string& text) {
    for (size_t i = 0; i <= text.size(); i++) m68k_write8(address + (u32)i, i < text.size() ? (u8)text[i] : 0);
    return address;
}

std::string os9_test::log_text() { return captured_log->text(); }

int os9_test::log_count(const std::string& text) {
    std::string all = log_text();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) n++;
    return n;
}

void os9_test::open_disc(const std::vector<std::pair<std::string, std::vector<u8>>>& files) {
    mkdisc_image image;
    for (const auto& [name, bytes] : files) mkdisc_add_file(image, MKDISC_ROOT, name, bytes, MKDISC_ATTR_EXEC);
    // Beside the saves folder in the build folder, never in the temporary
    // folder, where the disc search of other tests would find it.
    std::filesystem::path folder = work_folder() / (saves.filename().string() + "_disc");
    std::filesystem::create_directories(folder);
    std::filesystem::path bin = folder / "image.bin";
    ASSERT_EQ(mkdisc_write(image, bin.string()), 0);
    disc_close_image();
    ASSERT_EQ(disc_open_image(bin.string().c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);  // the image stays open
}

std::string os9_test::saves_file(const std::string& name, bool* exists) {
    return host_file_text((saves / name).string(), exists);
}

void os9_test::write_saves_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(saves / name, std::ios::binary);
    out << bytes;
}

std::vector<u8> test_module(const std::string& name, u32 mem, u32 stack) {
    mkmodule_layout layout;
    layout.name = name;
    layout.code = {0x4E, 0x71, 0x4E, 0x75};  // nop; rts
    layout.mem = mem;
    layout.stack = stack;
    return mkmodule_build(layout);
}

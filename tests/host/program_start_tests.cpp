// The start-up's refusals that no disc of the end-to-end runs can cause:
// no memory for the 68000 machine, and a boot module the disc cannot give.
// Each runs program_main in a death test, with the program's file said to
// lie in a folder of the test's own (so its saves folder is made there) and
// the allocation of the 68000 memory failing on request (calloc is wrapped
// at link time).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/platform.h"
#include "core/core.h"
#include "host/host.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

std::string program_file;
bool fail_machine_memory = false;

}  // namespace

extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void* __wrap_calloc(size_t count, size_t size) {
    if (fail_machine_memory && count * size == M68K_MEMORY_ALLOC) return nullptr;
    return __real_calloc(count, size);
}

size_t platform_program_file(char* out, size_t size) {
    if (size == 0) return 0;
    snprintf(out, size, "%s", program_file.c_str());
    return program_file.size() < size ? program_file.size() : size;
}

int platform_make_dir(const char* path) {
    struct stat st;
    return mkdir(path, 0777) == 0 || stat(path, &st) == 0 ? 0 : -1;
}

namespace {

class ProgramStartTest : public ::testing::Test {
protected:
    std::string folder, disc;
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        folder = ::testing::TempDir() + "program_start_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
        program_file = folder + "/grundholt_hd";
        disc = folder + "/disc.bin";
    }
    void TearDown() override { EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0); }

    // A disc with a cdi_loader file (never run: each case ends before).
    mkdisc_image loader_disc() {
        static const std::vector<uint8_t> module = {0x4A, 0xFC, 0, 1, 0, 0, 0, 0x48};
        mkdisc_image image;
        mkdisc_add_file(image, MKDISC_ROOT, "cdi_loader", module, MKDISC_ATTR_EXEC);
        return image;
    }

    void start() {
        std::vector<std::string> args = {program_file, "--headless", disc};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        program_main((int)args.size(), argv.data());
    }
};

TEST_F(ProgramStartTest, NoMemoryForTheMachineEndsWithTheFatalReport) {
    mkdisc_image image = loader_disc();
    ASSERT_EQ(mkdisc_write(image, disc), 0);
    fail_machine_memory = true;
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(1),
                "disc image: .*disc[.]bin\n(.*\n)*FATAL: out of memory for the 68000 memory \\(16777232 bytes\\)\n$");
    fail_machine_memory = false;
}

TEST_F(ProgramStartTest, BootModuleTheDiscCannotGiveEndsWithTheFatalReport) {
    mkdisc_image image = loader_disc();
    image.entries[(size_t)mkdisc_find(image, "cdi_loader")].size_field = 0x7FFFFFFF;
    ASSERT_EQ(mkdisc_write(image, disc), 0);
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(1),
                "FATAL: program module 'cdi_loader' could not be read from the disc\n  pc=");
}

}  // namespace

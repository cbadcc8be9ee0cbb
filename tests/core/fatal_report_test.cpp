// The fatal report: the FATAL line, the register lines, the return
// addresses found on the 68000 stack, the memory dump, the message box (or
// none when headless), the exit code, and the report before the 68000
// memory exists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/platform.h"
#include "core/core.h"
#include "tests/core/kernel_double.h"
#include "tests/host_files.h"
#include "translated/fixture/fixture_translation.h"

// The message box, replaced at link time (--wrap) by one that prints what it
// would show on standard error and, when box_exit_code is set, ends the
// process with that code so that a box that must not appear fails the test.
int box_exit_code = 0;

extern "C" void __wrap__Z20platform_message_boxPKcS0_13platform_icon(const char* text, const char* title,
                                                                      platform_icon icon) {
    fprintf(stderr, "[box] icon=%s title=<%s> text=<%s>\n",
            icon == PLATFORM_ICON_ERROR ? "error" : icon == PLATFORM_ICON_INFORMATION ? "information" : "other",
            title, text);
    fflush(stderr);
    if (box_exit_code) _exit(box_exit_code);
}

namespace {

namespace fs = std::filesystem;

constexpr u32 STACK = 0x7000;

class FatalReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_machine_reset();
        box_exit_code = 0;
        dir = fs::path(::testing::TempDir()) /
              (std::string("fatal_report_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        snprintf(saves_dir, sizeof saves_dir, "%s", dir.c_str());
        log_path = dir / "recomp.log";
        dump_path = dir / "ramdump.bin";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The log file's lines, as the child process left them.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::ifstream in(log_path);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> stack_lines() const {
        std::vector<std::string> lines = log_lines();
        return lines.size() > 3 ? std::vector<std::string>(lines.begin() + 3, lines.end())
                                : std::vector<std::string>();
    }

    fs::path dir, log_path, dump_path;
};

// Opens the log as the program entry does and raises the report.
#define REPORT(...)                                 \
    do {                                            \
        log_file = fopen(log_path.c_str(), "w");    \
        fatal_error(__VA_ARGS__);                   \
    } while (0)

TEST_F(FatalReportTest, ListsRegistersAndTheReturnAddressesOnTheStack) {
    for (int i = 0; i < 8; i++) {
        m68k.d[i] = 0x11111111u * (u32)i;
        m68k.a[i] = 0xA0000000u + (u32)i;
    }
    m68k.a[7] = STACK;
    m68k.pc = 0x10046;
    const u32 values[][2] = {
        {0, FX_WINDOW_START},      // listed: the window's first address
        {1, FX_WINDOW_END},        // not listed: the window ends before it
        {2, FX_WINDOW_END - 1},    // listed
        {3, FX_WINDOW_START - 1},  // not listed
        {5, FX_MAIN_AFTER_BSR},    // listed
        {6, 0xFF010040},           // not listed: the value, not its 24 bits, is tested
        {63, FX_SELF_CALL},        // listed: the last of 64 longwords
        {64, FX_MAIN},             // not listed: beyond them
    };
    for (const auto& v : values) m68k_write32(STACK + 4 * v[0], v[1]);
    EXPECT_EXIT(REPORT("test failure %d", 7), ::testing::ExitedWithCode(1), "FATAL: test failure 7\n");
    std::vector<std::string> want = {
        "FATAL: test failure 7",
        "  pc=010046 d=00000000 11111111 22222222 33333333 44444444 55555555 66666666 77777777",
        "  a=a0000000 a0000001 a0000002 a0000003 a0000004 a0000005 a0000006 00007000",
        "  stack+000: 010000 (sum_loop)",
        "  stack+008: 0100ff (tail_100%_%s%n)",
        "  stack+014: 010046 (main_routine)",
        "  stack+0fc: 010060 (self_call)",
    };
    EXPECT_EQ(log_lines(), want);
}

TEST_F(FatalReportTest, StackWithoutCodeAddressesGivesOnlyTheRegisterLines) {
    m68k.a[7] = STACK;
    for (u32 i = 0; i < 64; i++) m68k_write32(STACK + 4 * i, 0x20000 + 4 * i);
    EXPECT_EXIT(REPORT("no backtrace"), ::testing::ExitedWithCode(1), "FATAL: no backtrace\n");
    EXPECT_EQ(log_lines().size(), 3u);
}

TEST_F(FatalReportTest, StackAtTheEndOfMemoryReadsTheSpareBytesThenWraps) {
    // A7 = 0xFFFFFE: the first longword takes two spare bytes; the next ones
    // start over at address 2.
    m68k.a[7] = 0xFFFFFE;
    m68k_write16(0xFFFFFE, 0x0001);
    m68k_memory[M68K_MEMORY_SIZE] = 0x00;
    m68k_memory[M68K_MEMORY_SIZE + 1] = 0x20;
    m68k_write32(0x000002, FX_TABLE_LEAF);
    m68k_write32(0x000002 + 4 * 61, FX_EXIT);  // longword 62
    EXPECT_EXIT(REPORT("stack at the end"), ::testing::ExitedWithCode(1), "FATAL: stack at the end\n");
    std::vector<std::string> want = {"  stack+000: 010020 (syscall_leaf)", "  stack+004: 010030 (table_leaf)",
                                     "  stack+0f8: 010070 (exit_routine)"};
    EXPECT_EQ(stack_lines(), want);
}

TEST_F(FatalReportTest, StackAddressWrapsPast32Bits) {
    m68k.a[7] = 0xFFFFFFF8;
    m68k_write32(0xFFFFF8, FX_MAIN);
    m68k_write32(0x000000, FX_SUM_LOOP);  // A7 + 8 wraps to 0
    EXPECT_EXIT(REPORT("wrapped stack"), ::testing::ExitedWithCode(1), "FATAL: wrapped stack\n");
    std::vector<std::string> want = {"  stack+000: 010040 (main_routine)", "  stack+008: 010000 (sum_loop)"};
    EXPECT_EQ(stack_lines(), want);
}

TEST_F(FatalReportTest, DumpsExactlyTheWholeMemory) {
    m68k_memory[0] = 0x5A;
    m68k_memory[0x123456] = 0xA5;
    m68k_memory[M68K_MEMORY_SIZE - 1] = 0x77;
    m68k_memory[M68K_MEMORY_SIZE] = 0x99;  // a spare byte: not dumped
    {
        // An earlier, larger dump is replaced.
        std::ofstream old(dump_path, std::ios::binary);
        old << std::string(M68K_MEMORY_SIZE + 4096, 'z');
    }
    EXPECT_EXIT(REPORT("dump"), ::testing::ExitedWithCode(1), "FATAL: dump\n");
    ASSERT_EQ(fs::file_size(dump_path), M68K_MEMORY_SIZE);
    const std::vector<u8> dump = host_file_read(dump_path.string());
    EXPECT_TRUE(std::equal(dump.begin(), dump.end(), m68k_memory));
}

TEST_F(FatalReportTest, HeadlessShowsNoBox) {
    headless = 1;
    box_exit_code = 3;
    EXPECT_EXIT(REPORT("headless"), ::testing::ExitedWithCode(1), "FATAL: headless\n");
    EXPECT_TRUE(fs::exists(dump_path));
}

TEST_F(FatalReportTest, WindowedShowsTheErrorBox) {
    headless = 0;
    EXPECT_EXIT(REPORT("lost at %06x", 0x10046), ::testing::ExitedWithCode(1),
                "\\[box\\] icon=error title=<Grundholt - fatal error> text=<lost at 010046>\n");
}

TEST_F(FatalReportTest, BeforeMemoryExistsGivesOneLineAndTheInformationBox) {
    headless = 0;
    static u8* memory;
    memory = m68k_memory;  // kept reachable while the report runs without it
    EXPECT_EXIT(
        {
            m68k_memory = nullptr;
            REPORT("no disc image found");
        },
        ::testing::ExitedWithCode(1), "\\[box\\] icon=information title=<Grundholt> text=<no disc image found>\n");
    EXPECT_EQ(log_lines(), std::vector<std::string>{"FATAL: no disc image found"});
    EXPECT_FALSE(fs::exists(dump_path));
    EXPECT_EQ(m68k_memory, memory);
}

TEST_F(FatalReportTest, RunningAheadStillWritesTheWholeReport) {
    running_ahead = 1;
    m68k.a[7] = STACK;
    m68k_write32(STACK, FX_MAIN);
    EXPECT_EXIT(REPORT("ahead"), ::testing::ExitedWithCode(1), "FATAL: ahead\n");
    EXPECT_EQ(log_lines().size(), 4u);
    EXPECT_TRUE(fs::exists(dump_path));
}

TEST_F(FatalReportTest, MessageFromDataIsNeverAFormat) {
    headless = 0;
    EXPECT_EXIT(REPORT("%s", "100%s %n %d"), ::testing::ExitedWithCode(1),
                "FATAL: 100%s %n %d\n.*\\[box\\] icon=error title=<Grundholt - fatal error> text=<100%s %n %d>\n");
    EXPECT_EQ(log_lines().at(0), "FATAL: 100%s %n %d");
}

TEST_F(FatalReportTest, LongMessageIsCut) {
    std::string text(2000, 'm');
    EXPECT_EXIT(REPORT("%s", text.c_str()), ::testing::ExitedWithCode(1), "FATAL: mmm");
    EXPECT_EQ(log_lines().at(0), "FATAL: " + std::string(1023 - 7, 'm'));
}

TEST_F(FatalReportTest, UnwritableDumpIsSkipped) {
    snprintf(saves_dir, sizeof saves_dir, "%s", (dir / "missing").c_str());
    EXPECT_EXIT(REPORT("no dump"), ::testing::ExitedWithCode(1), "FATAL: no dump\n  pc=");
    EXPECT_EQ(log_lines().size(), 3u);
}

TEST_F(FatalReportTest, ReportsOfTranslatedCodeNameTheRoutine) {
    EXPECT_EXIT(report_bad_entry(0x1007A, 0x10078), ::testing::ExitedWithCode(1),
                "FATAL: bad entry 01007a into function 010078 \\(tail_100%_%s%n\\)\n");
    EXPECT_EXIT(report_cpu_exception(5, 0xFF010044), ::testing::ExitedWithCode(1),
                "FATAL: CPU exception 5 at 010044 \\(main_routine\\)\n");
    expected_a5 = 0x30000;
    m68k.a[5] = 0xFFFFFFFF;
    EXPECT_EXIT(report_a5_changed(0x10046), ::testing::ExitedWithCode(1),
                "FATAL: A5 changed \\(ffffffff, expected 00030000\\) at 010046\n");
}

}  // namespace

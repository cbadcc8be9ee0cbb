// The kernel's 68000 test programs, run from a disc image in the
// interpreter through real TRAP #0 calls, on the placeholder drivers.
#include <cstdlib>

#include "disc/disc.h"
#include "tests/os9/os9_test_support.h"
#include "video/video.h"

namespace {

// A run that has not ended by then has gone wrong: 1,000 emulated seconds.
constexpr i64 INSTRUCTION_LIMIT = 4000000000ll;

// Outcome of one run: ended is set only by record_exit, so a run still going at INSTRUCTION_LIMIT
// is told apart from one that reached F$Exit.
struct program_exit {
    bool ended = false;
    u32 status = 0;
};
// Kept at namespace scope because record_exit gets only the status and no fixture to write into;
// run resets it before every run, so a second run in the same test starts clean.
program_exit program_result;

// Installed as os9_exit_handler for the length of run, so process 1's F$Exit reports here: it
// records the status and marks the run ended, which stops run's loop.
void record_exit(u32 status) {
    program_result.ended = true;
    program_result.status = status;
}

class ProgramTest : public os9_test {
protected:
    void SetUp() override {
        os9_test::SetUp();
        // Fatal on failure, so no test reaches run without the programs disc open.
        ASSERT_EQ(disc_open_image(GH_OS9_PROGRAMS_DISC), 0);
    }

    // Boots the kernel as the program entry does, starts the disc file
    // name as process 1 and runs it until F$Exit; answers the status, or
    // -1 when the run did not end.
    int run(const char* name) {
        // The order mirrors the program entry: kernel, video, then the event scheduler.
        os9_init();
        video_init();
        init_timed_events();
        const disc_file* file = disc_find_file(name);
        // The negative answers tell a missing file (-2) and a failed load (-3) apart from a run
        // that did not end (-1).
        if (!file) return -2;
        u8* bytes = nullptr;
        u32 size = 0;
        if (disc_load_file(file, &bytes, &size) != 0) return -3;
        os9_start_main_module(bytes, size);
        free(bytes);
        init_timed_events();

        // Cleared here because NvrFilesLastIntoTheNextRun calls run twice, and the first run's
        // ended flag would otherwise stop the second at once.
        program_result = {};
        os9_exit_handler = record_exit;
        run_depth = 1;
        // insn_count is the emulated clock, so the limit bounds emulated time, not host time.
        while (!program_result.ended && m68k.insn_count < INSTRUCTION_LIMIT) {
            dispatch_step();
            // Nothing consumes video frames here, so the flag set at each field end is dropped
            // after every step.
            frame_ready = 0;
        }
        run_depth = 0;
        // Cleared so that a later F$Exit of process 1, as in ExitOfProcessOneEndsTheProgram, takes
        // the kernel's own path.
        os9_exit_handler = nullptr;
        return program_result.ended ? (int)program_result.status : -1;
    }
};

TEST_F(ProgramTest, MemoryRequestsAndReturns) {
    EXPECT_EQ(run("os9_mem"), 0);
    EXPECT_EQ(log_count("memory return 001000 size 100 lies outside the heap: ignored"), 1);
}

TEST_F(ProgramTest, ForkedChildRunsInsideTheWait) {
    EXPECT_EQ(run("os9_fork"), 0);
    EXPECT_EQ(log_count("F$Fork 'os9_nosuch': module not found"), 1);
    EXPECT_EQ(log_count("F$Fork 'os9_child' -> pid 2"), 1);
    std::string log = log_text();
    size_t running = log.find("running child pid 2");
    size_t console = log.find("[console] child running");
    size_t exited = log.find("child pid 2 exited (4660)");
    ASSERT_NE(running, std::string::npos);
    ASSERT_NE(exited, std::string::npos);
    // The child's console line falls between the kernel's start and exit lines, which shows the
    // child runs inside the parent's F$Wait.
    EXPECT_LT(running, console);
    EXPECT_LT(console, exited);
    EXPECT_EQ(os9_child.state, 0);
    // One successful fork used pid 2; the failed fork of os9_nosuch used none, so the next pid is
    // 3.
    EXPECT_EQ(os9_next_pid, 3u);
}

TEST_F(ProgramTest, ChainReplacesTheProgram) {
    EXPECT_EQ(run("os9_chain"), 0);
    EXPECT_EQ(log_count("F$Chain 'os9_chained': module 14"), 1);
    // F$Chain clears the intercept handler, as ChainStartsANewProgramUnderThePid checks at the C++
    // level.
    EXPECT_EQ(os9_processes[0].icpt_handler, 0u);
}

TEST_F(ProgramTest, LinkAndLoad) {
    EXPECT_EQ(run("os9_link"), 0);
    const os9_module_entry* a = os9_module_find("os9_lib_a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->links, 3u);  // loaded, linked, loaded again
    EXPECT_EQ(log_count("F$Load '/cd/os9_lib_a' -> "), 1);
    // F$Link searches only the module directory, so a link before the first F$Load fails.
    EXPECT_EQ(log_count("F$Link 'os9_lib_a' failed"), 1);
}

TEST_F(ProgramTest, AlarmsAndSignalsReachTheHandler) {
    // The delivery lines counted below are logged only at level 2 and above.
    log_level = 2;
    EXPECT_EQ(run("os9_signals"), 0);
    EXPECT_EQ(log_count("deliver signal 68 -> "), 3);  // the cyclic alarm, three times
}

TEST_F(ProgramTest, TimeAndSleep) { EXPECT_EQ(run("os9_time"), 0); }

TEST_F(ProgramTest, NvrFilesLastIntoTheNextRun) {
    EXPECT_EQ(run("os9_nvr"), 0);
    EXPECT_EQ(saves_file("nvr_keep"), "persist!");
    bool exists = true;
    saves_file("nvr_score", &exists);
    EXPECT_FALSE(exists);
    // No saved file whose name holds nvr_a may remain after the run.
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        EXPECT_EQ(entry.path().filename().string().find("nvr_a"), std::string::npos) << entry.path();
    EXPECT_EQ(run("os9_nvr_read"), 0);
}

TEST_F(ProgramTest, APathWhoseNvrFileWasDeletedReachesNoOtherFile) {
    EXPECT_EQ(run("os9_nvr_deleted"), 0);
    EXPECT_EQ(saves_file("nvr_bb"), "BBBB");
    EXPECT_EQ(saves_file("nvr_aa"), "CC");
}

TEST_F(ProgramTest, ConsoleWrites) {
    EXPECT_EQ(run("os9_console"), 0);
    EXPECT_EQ(log_count("[console] HELLO\n\n"), 1);
    EXPECT_EQ(log_count("[console] to path two\n"), 1);
    EXPECT_EQ(log_count("[console] again\n\n"), 1);
    EXPECT_EQ(log_count("[console] HELLO\rnot"), 0);
}

TEST_F(ProgramTest, ErrorCodesOfBadCalls) {
    EXPECT_EQ(run("os9_errors"), 0);
    EXPECT_EQ(log_count("unimplemented OS-9 call $0b"), 1);
    EXPECT_EQ(log_count("unimplemented OS-9 call $85"), 1);
    // 8 A's and 55 B's make 63 characters, the length to which names are cut (see
    // NamesWithoutAnEndAreCut in the syscall tests).
    EXPECT_EQ(log_count("F$Link 'AAAAAAAA" + std::string(55, 'B') + "' failed"), 1);
    EXPECT_EQ(log_count("I$Open of unknown device '/mv1'"), 1);
}

}  // namespace

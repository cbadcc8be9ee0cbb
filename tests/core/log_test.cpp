// The log line: levels muted while running ahead, the 1,023-character cut,
// the log file getting the same lines, and text from data printed as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "core/core.h"
#include "tests/host_files.h"

namespace {

// Checks log_msg by capturing standard error around single calls. The fixture clears running_ahead
// and log_file before each test and closes any file a test opened; logged returns what one call
// wrote, newline included. Parameter tables cover which levels print while running_ahead is
// nonzero and where long text is cut, and two fixed tests cover percent signs in message text and
// the log file's copy of the lines.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        running_ahead = 0;
        log_file = nullptr;
    }
    // Closing here also runs when an assertion ends a test early, so an opened file is not carried
    // into the next test.
    void TearDown() override {
        if (log_file) fclose(log_file);
        log_file = nullptr;
        running_ahead = 0;
    }
};

std::string logged(i32 level, const char* text) {
    ::testing::internal::CaptureStderr();
    // The text goes in as a %s argument, so percent signs in it reach the output as data.
    log_msg(level, "%s", text);
    return ::testing::internal::GetCapturedStderr();
}

struct level_case {
    i32 running_ahead;
    i32 level;
    bool written;
};
void PrintTo(const level_case& c, std::ostream* os) { *os << "running_ahead " << c.running_ahead << ", level " << c.level; }

class LogLevelTest : public LogTest, public ::testing::WithParamInterface<level_case> {};

TEST_P(LogLevelTest, RunningAheadMutesAllButLevelZero) {
    running_ahead = GetParam().running_ahead;
    EXPECT_EQ(logged(GetParam().level, "a line"), GetParam().written ? "a line\n" : "");
}

// Only level 0 prints while running_ahead is nonzero; the value 7 mutes level 1 just as 1 does.
INSTANTIATE_TEST_SUITE_P(Cases, LogLevelTest,
                         ::testing::Values(level_case{0, 0, true}, level_case{0, 1, true}, level_case{0, 2, true},
                                           level_case{1, 0, true}, level_case{1, 1, false},
                                           level_case{1, 2, false}, level_case{7, 1, false}),
                         [](const auto& info) {
                             return "ahead_" + std::to_string(info.param.running_ahead) + "_level_" +
                                    std::to_string(info.param.level);
                         });

struct length_case {
    size_t length;
    size_t written;
};
void PrintTo(const length_case& c, std::ostream* os) { *os << c.length << " characters"; }

class LogLengthTest : public LogTest, public ::testing::WithParamInterface<length_case> {};

TEST_P(LogLengthTest, LongMessageIsCutTo1023Characters) {
    std::string text(GetParam().length, 'x');
    // A distinct first character makes a cut that kept the tail instead of the head fail: 2000
    // characters must give 'a', 1022 x's and a newline.
    text[0] = 'a';
    EXPECT_EQ(logged(1, text.c_str()), text.substr(0, GetParam().written) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LogLengthTest,
                         ::testing::Values(length_case{1022, 1022}, length_case{1023, 1023},
                                           length_case{1024, 1023}, length_case{2000, 1023}),
                         [](const auto& info) { return "length_" + std::to_string(info.param.length); });

TEST_F(LogTest, MessageFromDataIsNeverAFormat) {
    EXPECT_EQ(logged(1, "100% done %s %d %n %%"), "100% done %s %d %n %%\n");
}

TEST_F(LogTest, LogFileGetsTheSameLinesFlushedAtOnce) {
    std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "log_test_recomp.log";
    log_file = fopen(path.c_str(), "w");
    ASSERT_NE(log_file, nullptr);
    ::testing::internal::CaptureStderr();
    log_msg(1, "first %d", 1);
    log_msg(2, "second %s", "line");
    running_ahead = 1;
    log_msg(1, "muted");
    // Level 0 still prints while running ahead, and %06x of 0x1234 gives 001234.
    log_msg(0, "level %06x", 0x1234);
    // Read back while the log is still open, before anything else flushes
    // the streams: every line is already in the file.
    const std::string content = host_file_text(path.string());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "first 1\nsecond line\nlevel 001234\n");
    // The file must hold exactly what standard error got, so the muted line is missing from both.
    EXPECT_EQ(content, err);
    std::filesystem::remove(path);
}

}  // namespace

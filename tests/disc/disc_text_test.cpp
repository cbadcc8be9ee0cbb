// The text helpers of the .cue sheet and grundholt.ini readers: the UTF-8
// test that decides whether a line is taken in the system's code page, and
// the byte order mark at a file's start.
#include <gtest/gtest.h>

#include <cstring>

#include "disc/disc_text.h"
#include "tests/core/param_name.h"
#include "tests/disc/utf8_cases.h"

namespace {

class Utf8Test : public ::testing::TestWithParam<utf8_case> {};

TEST_P(Utf8Test, AsWindowsChecksIt) {
    const utf8_case& c = GetParam();
    EXPECT_EQ(disc_is_utf8(c.bytes.data(), c.bytes.size()), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test, ::testing::ValuesIn(UTF8_CASES),
                         [](const ::testing::TestParamInfo<utf8_case>& info) { return param_name(info.param.what); });

TEST(Utf8Test, OnlyTheGivenBytesCount) {
    // A sequence cut by the length is cut, whatever follows it.
    EXPECT_FALSE(disc_is_utf8("\xC3\xA9", 1));
    EXPECT_TRUE(disc_is_utf8("ab\xC3", 2));
}

struct mark_case {
    const char* what;
    std::string line, after;
    bool marked;
};

class MarkTest : public ::testing::TestWithParam<mark_case> {};

TEST_P(MarkTest, OnlyAWholeMarkAtTheStartIsDropped) {
    const mark_case& c = GetParam();
    static disc_line line;
    memcpy(line.text, c.line.c_str(), c.line.size() + 1);
    line.length = c.line.size();
    EXPECT_EQ(disc_line_drop_mark(line), c.marked);
    EXPECT_EQ(std::string(line.text, line.length), c.after);
    EXPECT_EQ(strlen(line.text), line.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkTest,
    ::testing::Values(mark_case{"a mark", "\xEF\xBB\xBF" "disc=x\n", "disc=x\n", true},
                      mark_case{"none", "disc=x\n", "disc=x\n", false},
                      mark_case{"the mark alone", "\xEF\xBB\xBF", "", true},
                      mark_case{"part of a mark", "\xEF\xBB" "disc", "\xEF\xBB" "disc", false},
                      mark_case{"a mark after a blank", " \xEF\xBB\xBF" "FILE", " \xEF\xBB\xBF" "FILE", false},
                      mark_case{"two marks: the first goes", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", true}),
    [](const ::testing::TestParamInfo<mark_case>& info) { return param_name(info.param.what); });

}  // namespace

// The text helpers of the .cue sheet and grundholt.ini readers: the UTF-8
// test that decides whether a line is taken in the system's code page.
#include <gtest/gtest.h>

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

}  // namespace

// The once-per-code reporter: a code passes once, by its low byte, until
// the reset.
#include <gtest/gtest.h>

#include "base/log_once.h"

namespace {

TEST(LogOnceTest, EachCodePassesOnceUntilTheReset) {
    log_once r{};
    EXPECT_TRUE(log_once_first(&r, 0x57));
    EXPECT_TRUE(log_once_first(&r, 0x58));
    for (int i = 0; i < 1000; i++) EXPECT_FALSE(log_once_first(&r, 0x57));
    log_once_reset(&r);
    EXPECT_TRUE(log_once_first(&r, 0x57));
}

// Codes that share their low byte share their line, so 256 lines bound any
// poll.
TEST(LogOnceTest, CodesCountByTheirLowByte) {
    log_once r{};
    EXPECT_TRUE(log_once_first(&r, 0x124));
    EXPECT_FALSE(log_once_first(&r, 0x24));
    int passed = 0;
    for (u32 code = 0; code < 0x10000; code++) passed += log_once_first(&r, code);
    EXPECT_EQ(passed, 255);
}

}  // namespace

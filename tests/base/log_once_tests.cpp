// The once-per-key reporter: a key passes once until the reset, keys count
// whole, a reporter keeps a bounded number of them, and while the log is
// muted nothing passes and nothing is marked.
#include <gtest/gtest.h>

#include "base/log_once.h"
#include "tests/log_capture.h"

namespace {

class LogOnceTest : public ::testing::Test {
protected:
    void TearDown() override { log_stand_in_muted = false; }
};

TEST_F(LogOnceTest, EachKeyPassesOnceUntilTheReset) {
    log_once r{};
    EXPECT_TRUE(log_once_first(&r, 0x57));
    EXPECT_TRUE(log_once_first(&r, 0x58));
    for (int i = 0; i < 1000; i++) EXPECT_FALSE(log_once_first(&r, 0x57));
    log_once_reset(&r);
    EXPECT_TRUE(log_once_first(&r, 0x57));
}

// Keys that share their low byte, or one half of a pair, are reports of
// their own.
TEST_F(LogOnceTest, KeysCountWhole) {
    log_once r{};
    for (u32 key : {0x24u, 0x124u, 0x10024u, log_once_pair(0x3B, 4), log_once_pair(0x3B, 0x104),
                    log_once_pair(0x13B, 4)})
        EXPECT_TRUE(log_once_first(&r, key)) << std::hex << key;
    EXPECT_FALSE(log_once_first(&r, log_once_pair(0x3B, 4)));
    EXPECT_EQ(log_once_pair(0x3B, 4), 0x003B0004u);
    EXPECT_EQ(log_once_pair(0x1003B, 0x10004), 0x003B0004u);  // 16 bits of each
}

// A poll of ever new keys writes at most LOG_ONCE_KEYS lines; the keys
// marked before keep their marks.
TEST_F(LogOnceTest, KeepsABoundedNumberOfKeys) {
    log_once r{};
    u32 passed = 0;
    for (u32 key = 0; key < 0x10000; key++) passed += log_once_first(&r, key * 0x10001);
    EXPECT_EQ(passed, LOG_ONCE_KEYS);
    EXPECT_FALSE(log_once_first(&r, 0));
    log_once_reset(&r);
    EXPECT_TRUE(log_once_first(&r, 0xFFFF0000));
}

// A report met while the log is muted (a field run ahead) is neither
// written nor marked: the same report in the real field then passes.
TEST_F(LogOnceTest, MutedKeysAreNotMarked) {
    log_once r{};
    EXPECT_TRUE(log_once_first(&r, 1));
    log_stand_in_muted = true;
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(log_once_first(&r, 2));
        EXPECT_FALSE(log_once_first(&r, 1));
    }
    log_stand_in_muted = false;
    EXPECT_TRUE(log_once_first(&r, 2));
    EXPECT_FALSE(log_once_first(&r, 1));
    EXPECT_FALSE(log_once_first(&r, 2));
}

}  // namespace

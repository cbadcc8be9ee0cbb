// Numbers in byte arrays: each writer puts the bytes in its order, with
// nothing outside its width touched, and each reader gives back the number
// of those bytes whatever the array's alignment.
#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes.h"

namespace {

// The bytes around a written number keep this value.
constexpr u8 MARK = 0x5A;

TEST(BytesTest, WritersPutTheirOrderAndStayInTheirWidth) {
    const struct {
        const char* what;
        void (*put)(u8*, u32);
        u8 want[6];
    } cases[] = {
        {"le16", bytes_put_le16, {MARK, 0xEF, 0xCD, MARK, MARK, MARK}},
        {"le32", bytes_put_le32, {MARK, 0xEF, 0xCD, 0xAB, 0x89, MARK}},
        {"be16", bytes_put_be16, {MARK, 0xCD, 0xEF, MARK, MARK, MARK}},
        {"be32", bytes_put_be32, {MARK, 0x89, 0xAB, 0xCD, 0xEF, MARK}},
    };
    for (const auto& c : cases) {
        u8 bytes[6];
        memset(bytes, MARK, sizeof bytes);
        c.put(bytes + 1, 0x89ABCDEF);
        EXPECT_EQ(memcmp(bytes, c.want, sizeof bytes), 0) << c.what;
    }
}

TEST(BytesTest, ReadersTakeTheirOrderAtAnyOffset) {
    const u8 bytes[10] = {0x01, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0xFF};
    EXPECT_EQ(bytes_get_le16(bytes + 1), 0xAB89u);
    EXPECT_EQ(bytes_get_le32(bytes + 1), 0xEFCDAB89u);
    EXPECT_EQ(bytes_get_be16(bytes + 1), 0x89ABu);
    EXPECT_EQ(bytes_get_be32(bytes + 1), 0x89ABCDEFu);
    EXPECT_EQ(bytes_get_be64(bytes + 1), 0x89ABCDEF01234567ull);
    // The top bit of each byte stays in its place (no sign extension).
    EXPECT_EQ(bytes_get_le32(bytes + 6), 0xFF674523u);
    EXPECT_EQ(bytes_get_be32(bytes + 6), 0x234567FFu);
}

TEST(BytesTest, AWrittenNumberReadsBack) {
    for (u32 v : {0u, 1u, 0x80u, 0x8000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        u8 bytes[4];
        bytes_put_le32(bytes, v);
        EXPECT_EQ(bytes_get_le32(bytes), v);
        bytes_put_be32(bytes, v);
        EXPECT_EQ(bytes_get_be32(bytes), v);
        bytes_put_le16(bytes, v);
        EXPECT_EQ(bytes_get_le16(bytes), (u16)v);
        bytes_put_be16(bytes, v);
        EXPECT_EQ(bytes_get_be16(bytes), (u16)v);
    }
}

}  // namespace

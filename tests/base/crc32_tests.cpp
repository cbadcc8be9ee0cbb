// CRC-32 against zlib's crc32 (values from Python's zlib.crc32): the
// standard check string, bytes of every value, and a CRC taken in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/crc32.h"

namespace {

// The bytes of the text's characters alone, with no terminating zero, so "a" is one byte.
std::vector<u8> of(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// 1,024 bytes running 0 to 255 four times; both tests use it, so its CRC 0xB70B4C26 checks both.
std::vector<u8> every_byte_four_times() {
    std::vector<u8> b;
    for (int round = 0; round < 4; round++)
        for (int v = 0; v < 256; v++) b.push_back((u8)v);
    return b;
}

TEST(Crc32Test, MatchesZlib) {
    const struct {
        const char* what;
        std::vector<u8> bytes;
        u32 crc;
    } cases[] = {
        {"no bytes", {}, 0x00000000},
        {"one letter", of("a"), 0xE8B7BE43},
        {"the check string", of("123456789"), 0xCBF43926},
        {"a sentence", of("The quick brown fox jumps over the lazy dog"), 0x414FA339},
        {"every byte value", every_byte_four_times(), 0xB70B4C26},
        {"all bits set", std::vector<u8>(32, 0xFF), 0xFF6CAB0B},
    };
    for (const auto& c : cases) EXPECT_EQ(crc32(c.bytes.data(), c.bytes.size()), c.crc) << c.what;
}

// crc32_update carries on from the CRC of the bytes before the cut. The cuts cover no bytes first
// (starting from the CRC of nothing) and all bytes first (updating with none); each must give the
// whole buffer's CRC.
TEST(Crc32Test, PiecesGiveTheCrcOfTheWhole) {
    const std::vector<u8> b = every_byte_four_times();
    for (size_t cut : {size_t{0}, size_t{1}, size_t{255}, b.size()}) {
        const u32 first = crc32(b.data(), cut);
        EXPECT_EQ(crc32_update(first, b.data() + cut, b.size() - cut), 0xB70B4C26u) << cut;
    }
}

}  // namespace

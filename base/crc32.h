// CRC-32 as zlib's crc32 computes it: the reflected polynomial 0xEDB88320,
// the register started and finished inverted. The checksum that ends each
// quick-save file.
#pragma once

#include <array>

#include "base/types.h"

namespace crc32_detail {

constexpr std::array<u32, 256> make_table() {
    std::array<u32, 256> table{};
    for (u32 i = 0; i < 256; i++) {
        u32 c = i;
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
inline constexpr std::array<u32, 256> table = make_table();

}  // namespace crc32_detail

// The CRC of count more bytes after those whose CRC is crc (0 before the
// first byte), as zlib's crc32(crc, bytes, count): the CRC of two pieces in
// turn equals that of the whole.
inline u32 crc32_update(u32 crc, const u8* bytes, u64 count) {
    crc = ~crc;
    for (u64 i = 0; i < count; i++) crc = crc32_detail::table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

inline u32 crc32(const u8* bytes, u64 count) { return crc32_update(0, bytes, count); }

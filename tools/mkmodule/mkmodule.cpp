// OS-9 module packing: header fields big-endian at their fixed offsets.
#include "tools/mkmodule/mkmodule.h"

#include <map>

#include "base/bytes.h"

namespace {

// Both appenders write big-endian, the high byte first.
void append16(std::vector<uint8_t>& m, uint32_t v) {
    m.push_back((uint8_t)(v >> 8));
    m.push_back((uint8_t)v);
}
void append32(std::vector<uint8_t>& m, uint32_t v) {
    append16(m, v >> 16);
    append16(m, v);
}
// Grows then copies (GCC 12 warns falsely about insert at the end here).
void append_bytes(std::vector<uint8_t>& m, const uint8_t* bytes, size_t n) {
    size_t at = m.size();
    m.resize(at + n);
    for (size_t i = 0; i < n; i++) m[at + i] = bytes[i];
}
void align(std::vector<uint8_t>& m, size_t to) {
    while (m.size() % to) m.push_back(0);
}

// One relocation list: groups of {high, count, lows...}, ended by count 0.
void append_list(std::vector<uint8_t>& m, const std::vector<uint32_t>& offsets) {
    std::map<uint32_t, std::vector<uint32_t>> groups;
    for (uint32_t o : offsets) groups[o >> 16].push_back(o & 0xFFFF);
    for (const auto& [high, lows] : groups) {
        append16(m, high);
        append16(m, (uint32_t)lows.size());
        for (uint32_t low : lows) append16(m, low);
    }
    append16(m, 0);
    append16(m, 0);
}

}  // namespace

// The layout is the zeroed header, the code, the name (at an even offset and NUL-ended) aligned to
// 4, optional initialized data preceded by its offset and size, the two relocation lists and 4
// bytes of room. The header is filled last because it holds the final size, which counts those 4
// bytes.
std::vector<uint8_t> mkmodule_build(const mkmodule_layout& layout) {
    std::vector<uint8_t> m(MKMODULE_HEADER_SIZE, 0);
    append_bytes(m, layout.code.data(), layout.code.size());
    align(m, 2);
    uint32_t name_offset = (uint32_t)m.size();
    append_bytes(m, reinterpret_cast<const uint8_t*>(layout.name.data()), layout.name.size());
    m.push_back(0);
    align(m, 4);
    uint32_t idata_offset = 0;
    if (layout.has_idata) {
        idata_offset = (uint32_t)m.size();
        append32(m, layout.idata_offset);
        append32(m, (uint32_t)layout.idata.size());
        append_bytes(m, layout.idata.data(), layout.idata.size());
        align(m, 4);
    }
    uint32_t irefs_offset = 0;
    // Both lists are written whenever either has offsets or force_irefs is set; an empty list is
    // just its terminator.
    if (layout.force_irefs || !layout.code_refs.empty() || !layout.data_refs.empty()) {
        irefs_offset = (uint32_t)m.size();
        append_list(m, layout.code_refs);
        append_list(m, layout.data_refs);
    }
    // Room for the CRC a real module ends with; nothing checks it.
    m.resize(m.size() + 4, 0);

    bytes_put_be16(&m[0x00], 0x4AFC);
    bytes_put_be16(&m[0x02], 1);  // system revision
    bytes_put_be32(&m[0x04], (uint32_t)m.size());
    bytes_put_be32(&m[0x0C], name_offset);
    bytes_put_be16(&m[0x10], 0x0555);  // access: read and execute for all
    m[0x12] = layout.type;
    m[0x13] = layout.lang;
    m[0x14] = layout.attr;
    m[0x15] = layout.revs;
    bytes_put_be32(&m[0x30], layout.exec);
    bytes_put_be32(&m[0x38], layout.mem);
    bytes_put_be32(&m[0x3C], layout.stack);
    bytes_put_be32(&m[0x40], idata_offset);
    bytes_put_be32(&m[0x44], irefs_offset);
    return m;
}

std::vector<uint8_t> mkmodule_concat(const std::vector<std::vector<uint8_t>>& modules) {
    std::vector<uint8_t> file;
    for (const auto& m : modules) {
        // Each module starts on a multiple of 4, with zero bytes between modules.
        align(file, 4);
        append_bytes(file, m.data(), m.size());
    }
    return file;
}

// Raw mode-2 sectors: sync, header with the sector's address, subheader,
// user data and the error-detection (EDC) and error-correction (ECC) bytes.
#include <cstring>

#include "base/bytes.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

struct sector_tables {
    uint8_t ecc_f[256];
    uint8_t ecc_b[256];
    uint32_t edc[256];
    sector_tables() {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t j = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
            ecc_f[i] = (uint8_t)j;
            ecc_b[i ^ j] = (uint8_t)i;
            uint32_t e = i;
            for (int k = 0; k < 8; k++) e = (e >> 1) ^ ((e & 1) ? 0xD8018001u : 0);
            edc[i] = e;
        }
    }
};

const sector_tables& tables() {
    static const sector_tables t;
    return t;
}

uint32_t edc_of(const uint8_t* p, size_t n) {
    const sector_tables& t = tables();
    uint32_t e = 0;
    for (size_t i = 0; i < n; i++) e = (e >> 8) ^ t.edc[(e ^ p[i]) & 0xFF];
    return e;
}


// One parity block of the Reed-Solomon product code over the header and
// data (bytes 12 .. 2,075 of the sector, or further for the Q parity).
void ecc_block(const uint8_t* src, uint32_t major_count, uint32_t minor_count, uint32_t major_mult,
               uint32_t minor_inc, uint8_t* dest) {
    const sector_tables& t = tables();
    uint32_t size = major_count * minor_count;
    for (uint32_t major = 0; major < major_count; major++) {
        uint32_t index = (major >> 1) * major_mult + (major & 1);
        uint8_t a = 0, b = 0;
        for (uint32_t minor = 0; minor < minor_count; minor++) {
            uint8_t v = src[index];
            index += minor_inc;
            if (index >= size) index -= size;
            a ^= v;
            b ^= v;
            a = t.ecc_f[a];
        }
        a = t.ecc_b[t.ecc_f[a] ^ b];
        dest[major] = a;
        dest[major + major_count] = a ^ b;
    }
}

uint8_t bcd(uint32_t v) { return (uint8_t)(((v / 10) << 4) | (v % 10)); }

}  // namespace

void mkdisc_format_sector(uint8_t* raw, uint32_t lsn, uint8_t fnum, const mkdisc_sector& sector) {
    memset(raw, 0, MKDISC_SECTOR_SIZE);
    raw[0] = 0x00;
    memset(raw + 1, 0xFF, 10);
    raw[11] = 0x00;
    // The address in minutes, seconds and frames; the data track begins two
    // seconds (150 sectors) into the disc.
    uint32_t a = lsn + 150;
    raw[12] = bcd(a / (75 * 60));
    raw[13] = bcd((a / 75) % 60);
    raw[14] = bcd(a % 75);
    raw[15] = 2;
    const uint8_t sub[4] = {fnum, sector.channel, sector.submode, sector.coding};
    memcpy(raw + 16, sub, 4);
    memcpy(raw + 20, sub, 4);
    bool form2 = (sector.submode & MKDISC_SM_FORM2) != 0;
    size_t capacity = form2 ? MKDISC_FORM2_SIZE : MKDISC_FORM1_SIZE;
    size_t n = sector.data.size() < capacity ? sector.data.size() : capacity;
    if (n) memcpy(raw + 24, sector.data.data(), n);
    if (form2) {
        bytes_put_le32(raw + 2348, edc_of(raw + 16, 8 + MKDISC_FORM2_SIZE));
        return;
    }
    bytes_put_le32(raw + 2072, edc_of(raw + 16, 8 + MKDISC_FORM1_SIZE));
    // Mode-2 ECC is computed with the header taken as zeros.
    uint8_t header[4];
    memcpy(header, raw + 12, 4);
    memset(raw + 12, 0, 4);
    ecc_block(raw + 12, 86, 24, 2, 86, raw + 2076);   // P parity
    ecc_block(raw + 12, 52, 43, 86, 88, raw + 2248);  // Q parity
    memcpy(raw + 12, header, 4);
}

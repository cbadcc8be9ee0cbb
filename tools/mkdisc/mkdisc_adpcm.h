// CD-i ADPCM encoder for test material: sound groups of every coding
// (8-bit or 4-bit samples, mono or stereo) from 16-bit samples, each unit's
// filter and range picked by trying them all, and real-time audio sectors
// (form 2, submode audio) of 18 groups each.
//
//   mkdisc_adpcm_encoder enc;
//   auto sectors = mkdisc_adpcm_sectors(enc, 0x01, 1, left, right);  // 4-bit stereo, channel 1
//   mkdisc_add_sectors(img, MKDISC_ROOT, "music.rtf", sectors);
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

constexpr int MKDISC_ADPCM_GROUP_SIZE = 128;
constexpr int MKDISC_ADPCM_GROUPS_PER_SECTOR = 18;

// The decoder history the encoder keeps in step with (the layout of the
// decoder's: last left, last right, left before it, right before it), and
// the largest range it may pick: 12 for 4-bit and 8 for 8-bit samples by
// default, the ranges that lose no sample bits.
struct mkdisc_adpcm_encoder {
    int32_t history[4] = {};
    int max_range = -1;  // < 0: the default of the sample size
};

// Samples per channel in one group of the coding: 28 x units, halved in
// stereo (units: 4 for 8-bit, 8 for 4-bit samples).
int mkdisc_adpcm_group_samples(uint8_t coding);

// Encodes one group from mkdisc_adpcm_group_samples(coding) samples of left
// and, in stereo, of right (mono ignores right).
void mkdisc_adpcm_encode_group(mkdisc_adpcm_encoder& encoder, uint8_t coding, const int16_t* left,
                               const int16_t* right, uint8_t group[MKDISC_ADPCM_GROUP_SIZE]);

// Audio sectors of the channel and coding holding left (and right in
// stereo; mono ignores it), padded with silence to whole sectors; the last
// sector has end of record and end of file when eof is true.
std::vector<mkdisc_sector> mkdisc_adpcm_sectors(mkdisc_adpcm_encoder& encoder, uint8_t coding,
                                                uint8_t channel, const std::vector<int16_t>& left,
                                                const std::vector<int16_t>& right, bool eof = false);

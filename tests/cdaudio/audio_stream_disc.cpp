// Builds the real-time streaming test disc at test time:
//   audio_stream_disc <boot module> <out.bin>
// The disc holds the boot module as CMDS/cdi_loader and one real-time file,
// STREAM.RTF (file number 1), whose sectors interleave audio on channel 1
// with data on channel 2 as a disc does, with sectors of channel 5 and one
// sector of another file between them:
//
//   0-31   groups of 4: audio (4-bit stereo, 37,800 Hz), data ch 2,
//          data ch 5, data ch 2; one audio sector in four is the rate of
//          that coding. Sector 6 (ch 5) carries a trigger that must not be
//          seen; 15 (data) has a trigger, 16 (audio) a trigger, 23 (data)
//          end of record; 30 is a sector of file 2 on channel 2 with a
//          trigger, which the play skips.
//   32-63  audio (4-bit mono, 18,900 Hz) at 32 and 48, one in sixteen, its
//          rate; data ch 2 at every sector = 1 mod 4, the rest ch 5.
//   64-79  16 audio sectors (4-bit stereo, 37,800 Hz) in a row, four times
//          the rate, so the CD-audio ring backs up beyond half a second.
//   80     data ch 2 with end of record and end of file.
//
// Every sector has the real-time bit. Data sector s of channel 2, the d-th
// of its channel (from 0): byte 0 0xDA, byte 1 s, byte 2 d, byte i >= 3
// (s x 29 + i x 7) & 0xFF. Channel 5 sectors are 0xF5 throughout, file 2's
// sector 0xEE. The audio is encoded from integer triangle waves by the
// mkdisc ADPCM encoder, whose history runs on across the three stretches
// as the player's does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host_files.h"
#include "tools/mkdisc/mkdisc.h"
#include "tools/mkdisc/mkdisc_adpcm.h"

namespace {

constexpr uint8_t AUDIO_CHANNEL = 1, DATA_CHANNEL = 2, OTHER_CHANNEL = 5;
constexpr uint8_t STEREO_37800 = 0x01, MONO_18900 = 0x04;
constexpr uint8_t STREAM_FNUM = 1, OTHER_FNUM = 2;
constexpr uint8_t RT = MKDISC_SM_REALTIME;

// A triangle wave of the period (in samples) and peak, integer only so that
// every build writes the same disc.
int16_t triangle(long t, long period, long peak) {
    long p = t % period;
    long half = period / 2;
    long v = p < half ? p : period - p;  // 0 .. half .. 0
    return (int16_t)((v * 4 * peak) / period - peak);
}

std::vector<int16_t> wave(long samples, long period, long peak, long period2, long peak2, long offset) {
    std::vector<int16_t> out((size_t)samples);
    for (long t = 0; t < samples; t++)
        out[(size_t)t] = (int16_t)(triangle(t + offset, period, peak) + triangle(t * 3 + offset, period2, peak2));
    return out;
}

mkdisc_sector data_sector(uint8_t channel, uint8_t submode, const std::vector<uint8_t>& bytes) {
    mkdisc_sector s;
    s.channel = channel;
    s.submode = submode;
    s.data = bytes;
    return s;
}

std::vector<uint8_t> data_bytes(unsigned sector, unsigned index) {
    std::vector<uint8_t> d(MKDISC_FORM1_SIZE);
    d[0] = 0xDA;
    d[1] = (uint8_t)sector;
    d[2] = (uint8_t)index;
    for (unsigned i = 3; i < d.size(); i++) d[i] = (uint8_t)(sector * 29 + i * 7);
    return d;
}

std::vector<mkdisc_sector> stream_sectors() {
    mkdisc_adpcm_encoder encoder;
    const long stereo_per_sector = 18L * mkdisc_adpcm_group_samples(STEREO_37800);  // 2,016
    const long mono_per_sector = 18L * mkdisc_adpcm_group_samples(MONO_18900);      // 4,032
    std::vector<mkdisc_sector> a = mkdisc_adpcm_sectors(
        encoder, STEREO_37800, AUDIO_CHANNEL, wave(8 * stereo_per_sector, 86, 9000, 270, 2500, 0),
        wave(8 * stereo_per_sector, 144, 7000, 50, 1500, 17));
    std::vector<int16_t> mono = wave(2 * mono_per_sector, 90, 11000, 63, 3000, 5);
    std::vector<mkdisc_sector> b = mkdisc_adpcm_sectors(encoder, MONO_18900, AUDIO_CHANNEL, mono, mono);
    std::vector<mkdisc_sector> c = mkdisc_adpcm_sectors(
        encoder, STEREO_37800, AUDIO_CHANNEL, wave(16 * stereo_per_sector, 60, 12000, 400, 2000, 3),
        wave(16 * stereo_per_sector, 220, 10000, 33, 1000, 40));
    if (a.size() != 8 || b.size() != 2 || c.size() != 16) {
        fprintf(stderr, "audio_stream_disc: the encoder made %zu, %zu and %zu sectors\n", a.size(), b.size(),
                c.size());
        exit(1);
    }
    for (auto* stretch : {&a, &b, &c})
        for (auto& s : *stretch) s.submode |= RT;
    a[4].submode |= MKDISC_SM_TRIGGER;  // file sector 16

    const std::vector<uint8_t> other(MKDISC_FORM1_SIZE, 0xF5), foreign(MKDISC_FORM1_SIZE, 0xEE);
    const uint8_t data = MKDISC_SM_DATA | RT;
    std::vector<mkdisc_sector> out;
    unsigned index = 0;  // data sectors of channel 2 so far
    auto add_data = [&](uint8_t submode) {
        unsigned s = (unsigned)out.size();
        out.push_back(data_sector(DATA_CHANNEL, submode, data_bytes(s, index++)));
    };
    for (unsigned g = 0; g < 8; g++) {
        out.push_back(a[g]);
        add_data(data);
        if (g == 7) {
            mkdisc_sector s = data_sector(DATA_CHANNEL, data | MKDISC_SM_TRIGGER, foreign);
            s.fnum = OTHER_FNUM;
            out.push_back(s);
        } else {
            out.push_back(data_sector(OTHER_CHANNEL, g == 1 ? data | MKDISC_SM_TRIGGER : data, other));
        }
        add_data(g == 3 ? data | MKDISC_SM_TRIGGER : g == 5 ? data | MKDISC_SM_EOR : data);
    }
    for (unsigned s = 32; s < 64; s++) {
        if (s == 32 || s == 48)
            out.push_back(b[s == 32 ? 0 : 1]);
        else if (s % 4 == 1)
            add_data(data);
        else
            out.push_back(data_sector(OTHER_CHANNEL, data, other));
    }
    for (auto& s : c) out.push_back(s);
    add_data(data | MKDISC_SM_EOR | MKDISC_SM_EOF);
    return out;
}

std::vector<uint8_t> read_file(const char* path) {
    bool read;
    std::vector<uint8_t> bytes = host_file_read(path, &read);
    if (!read) {
        fprintf(stderr, "audio_stream_disc: cannot open %s\n", path);
        exit(1);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: audio_stream_disc <boot module> <out.bin>\n");
        return 2;
    }
    mkdisc_image image;
    int cmds = mkdisc_add_dir(image, MKDISC_ROOT, "CMDS");
    mkdisc_add_file(image, cmds, "cdi_loader", read_file(argv[1]), MKDISC_ATTR_EXEC);
    mkdisc_add_sectors(image, MKDISC_ROOT, "STREAM.RTF", stream_sectors(), MKDISC_ATTR_FILE, STREAM_FNUM);
    if (mkdisc_write(image, argv[2]) != 0) {
        fprintf(stderr, "audio_stream_disc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

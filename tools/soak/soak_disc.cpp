// Builds the soak disc:
//   soak_disc <boot module> <child module> <out.bin> [<program stream>]
// The disc holds the boot module as CMDS/cdi_loader, the child as
// CMDS/soak_child, a plain file DATA.BIN and one real-time file, SOAK.RTF
// (file number 1), whose sectors give every kind of sector a play can meet,
// in groups of eight:
//   0  CD-i audio on channel 0 (4-bit stereo, 37,800 Hz)
//   1  data on channel 2, every fourth with a trigger
//   2  MPEG video on channel 3 while the stream lasts, else data on 7
//   3  data on channel 2, every third with end of record
//   4  CD-i audio on channel 1 (4-bit mono, 18,900 Hz)
//   5  MPEG audio on channel 4 while the stream lasts, else data on 7
//   6  a form-1 video sector on channel 5
//   7  a sector of file 2 on channel 2 (skipped by a play), every other
//      one a form-2 data sector on channel 6 instead
// The MPEG stream (2,324-byte packs) is optional; its sectors keep the
// order of the packs, video and audio each in their own slot. The last
// sector is data on channel 2 with end of record and end of file. Every
// sector has the real-time bit. Data bytes are a pattern of the sector
// number, so that a read shows where it came from.
#include <cstdio>
#include <vector>

#include "tools/mkdisc/mkdisc.h"
#include "tools/mkdisc/mkdisc_adpcm.h"

namespace {

constexpr int GROUPS = 40;  // groups of eight sectors
constexpr uint8_t RT = MKDISC_SM_REALTIME;
constexpr uint8_t STEREO_37800 = 0x01, MONO_18900 = 0x04;

mkdisc_sector data_sector(uint8_t channel, uint8_t submode, size_t size, unsigned index) {
    mkdisc_sector s;
    s.channel = channel;
    s.submode = submode;
    s.data.resize(size);
    for (size_t i = 0; i < size; i++) s.data[i] = (uint8_t)(index * 13 + i * 7 + channel);
    return s;
}

// A square wave of the period (samples), integer only so every build
// writes the same disc.
std::vector<int16_t> square(long samples, long period, int16_t peak) {
    std::vector<int16_t> out((size_t)samples);
    for (long t = 0; t < samples; t++) out[(size_t)t] = (t % period) < period / 2 ? peak : (int16_t)-peak;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: soak_disc <boot module> <child module> <out.bin> [<program stream>]\n");
        return 2;
    }
    const std::vector<uint8_t> module = mkdisc_read_file(argv[1]), child = mkdisc_read_file(argv[2]);
    if (module.empty() || child.empty()) {
        fprintf(stderr, "soak_disc: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::vector<mkdisc_sector> mpeg_video, mpeg_audio;
    if (argc == 5) {
        const std::vector<mkdisc_sector> mpeg = mkdisc_mpeg_sectors(mkdisc_read_file(argv[4]), 3, 4);
        if (mpeg.empty()) {
            fprintf(stderr, "soak_disc: %s is no program stream of 2,324-byte packs\n", argv[4]);
            return 1;
        }
        for (mkdisc_sector s : mpeg) {
            s.submode = (uint8_t)((s.submode & ~MKDISC_SM_EOF) | RT);
            (s.channel == 3 ? mpeg_video : mpeg_audio).push_back(s);
        }
    }

    mkdisc_adpcm_encoder stereo_encoder, mono_encoder;
    const long stereo_samples = 18L * mkdisc_adpcm_group_samples(STEREO_37800) * GROUPS;
    const long mono_samples = 18L * mkdisc_adpcm_group_samples(MONO_18900) * GROUPS;
    std::vector<mkdisc_sector> stereo =
        mkdisc_adpcm_sectors(stereo_encoder, STEREO_37800, 0, square(stereo_samples, 86, 9000),
                             square(stereo_samples, 120, 7000));
    std::vector<mkdisc_sector> mono = mkdisc_adpcm_sectors(mono_encoder, MONO_18900, 1,
                                                           square(mono_samples, 200, 8000), {});

    std::vector<mkdisc_sector> sectors;
    size_t video_at = 0, audio_at = 0;
    for (unsigned g = 0; g < GROUPS; g++) {
        const unsigned base = g * 8;
        mkdisc_sector s = stereo[g];
        s.submode |= RT;
        sectors.push_back(s);
        sectors.push_back(data_sector(2, MKDISC_SM_DATA | RT | (g % 4 == 3 ? MKDISC_SM_TRIGGER : 0), 2048, base + 1));
        if (video_at < mpeg_video.size()) sectors.push_back(mpeg_video[video_at++]);
        else sectors.push_back(data_sector(7, MKDISC_SM_DATA | RT, 2048, base + 2));
        sectors.push_back(data_sector(2, MKDISC_SM_DATA | RT | (g % 3 == 2 ? MKDISC_SM_EOR : 0), 2048, base + 3));
        s = mono[g];
        s.submode |= RT;
        sectors.push_back(s);
        if (audio_at < mpeg_audio.size()) sectors.push_back(mpeg_audio[audio_at++]);
        else if (video_at < mpeg_video.size()) sectors.push_back(mpeg_video[video_at++]);
        else sectors.push_back(data_sector(7, MKDISC_SM_DATA | RT, 2048, base + 5));
        sectors.push_back(data_sector(5, MKDISC_SM_VIDEO | RT, 2048, base + 6));
        if (g % 2 == 0) {
            mkdisc_sector other = data_sector(2, MKDISC_SM_DATA | RT | MKDISC_SM_TRIGGER, 2048, base + 7);
            other.fnum = 2;
            sectors.push_back(other);
        } else {
            sectors.push_back(data_sector(6, MKDISC_SM_DATA | MKDISC_SM_FORM2 | RT, MKDISC_FORM2_SIZE, base + 7));
        }
    }
    sectors.push_back(
        data_sector(2, MKDISC_SM_DATA | RT | MKDISC_SM_EOR | MKDISC_SM_EOF, 2048, GROUPS * 8));

    // A plain file that is no module (F$Load of it registers nothing).
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(0x20 + i % 90);

    mkdisc_image image;
    const int cmds = mkdisc_add_dir(image, MKDISC_ROOT, "CMDS");
    mkdisc_add_file(image, cmds, "cdi_loader", module, MKDISC_ATTR_EXEC);
    mkdisc_add_file(image, cmds, "soak_child", child, MKDISC_ATTR_EXEC);
    mkdisc_add_file(image, MKDISC_ROOT, "DATA.BIN", data);
    mkdisc_add_sectors(image, MKDISC_ROOT, "SOAK.RTF", sectors, MKDISC_ATTR_FILE, 1);
    if (mkdisc_write(image, argv[3]) != 0) {
        fprintf(stderr, "soak_disc: cannot write %s\n", argv[3]);
        return 1;
    }
    printf("soak_disc: %zu sectors, %zu of %zu MPEG video and %zu of %zu MPEG audio placed\n", sectors.size(),
           video_at, mpeg_video.size(), audio_at, mpeg_audio.size());
    return 0;
}

// Builds the FMV test discs at test time:
//   fmv_disc [--music] [--data] [--steps <text>] <boot module> <program stream> <out.bin>
// The disc holds the boot module as CMDS/cdi_loader and one real-time file,
// STREAM.RTF (file number 1): the program stream (2,324-byte packs) cut
// into MPEG real-time sectors, video on channel 1 and audio on channel 2;
// with --data the video's sectors are data sectors (form 2) instead, for a
// play that hands the video's lists over as its data lists.
// With --music it also holds MUSIC.RTF (file number 2): two seconds of
// quiet triangle waves as CD-i ADPCM (4-bit stereo, 37,800 Hz) on channel
// 0, each audio sector followed by three data sectors of channel 5, as a
// disc interleaves its sound. With --steps it holds the text as the file
// STEPS, the list of steps that the boot module runs.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/mkdisc/mkdisc.h"
#include "tools/mkdisc/mkdisc_adpcm.h"

namespace {

constexpr uint8_t STEREO_37800 = 0x01;
constexpr uint8_t MUSIC_CHANNEL = 0, FILLER_CHANNEL = 5;
// Quiet enough to stay below where the FMV check hears the stream's sound
// begin.
constexpr long MUSIC_PEAK = 100;

// A triangle wave of the period (in samples), integer only so that every
// build writes the same disc.
int16_t triangle(long t, long period) {
    const long p = t % period, half = period / 2;
    const long v = p < half ? p : period - p;  // 0 .. half .. 0
    return (int16_t)((v * 4 * MUSIC_PEAK) / period - MUSIC_PEAK);
}

std::vector<mkdisc_sector> music_sectors() {
    constexpr long samples = 2 * 37800;
    std::vector<int16_t> left((size_t)samples), right((size_t)samples);
    for (long t = 0; t < samples; t++) {
        left[(size_t)t] = triangle(t, 114);
        right[(size_t)t] = triangle(t, 76);
    }
    mkdisc_adpcm_encoder encoder;
    const std::vector<mkdisc_sector> audio = mkdisc_adpcm_sectors(encoder, STEREO_37800, MUSIC_CHANNEL, left, right);
    std::vector<mkdisc_sector> out;
    for (const mkdisc_sector& a : audio) {
        out.push_back(a);
        out.back().submode |= MKDISC_SM_REALTIME;
        for (int i = 0; i < 3; i++) {
            mkdisc_sector filler;
            filler.channel = FILLER_CHANNEL;
            filler.submode = MKDISC_SM_DATA | MKDISC_SM_REALTIME;
            out.push_back(filler);
        }
    }
    out.back().submode |= MKDISC_SM_EOR | MKDISC_SM_EOF;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool music = false, data = false;
    const char* steps = nullptr;
    int at = 1;
    for (; at < argc && !strncmp(argv[at], "--", 2); at++) {
        if (!strcmp(argv[at], "--music"))
            music = true;
        else if (!strcmp(argv[at], "--data"))
            data = true;
        else if (!strcmp(argv[at], "--steps") && at + 1 < argc)
            steps = argv[++at];
        else
            break;
    }
    if (argc - at != 3) {
        fprintf(stderr, "usage: fmv_disc [--music] [--data] [--steps <text>] <boot module> <program stream> "
                        "<out.bin>\n");
        return 2;
    }
    argv += at - 1;
    const std::vector<uint8_t> module = mkdisc_read_file(argv[1]), stream = mkdisc_read_file(argv[2]);
    if (module.empty() || stream.empty()) {
        fprintf(stderr, "fmv_disc: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::vector<mkdisc_sector> sectors = mkdisc_mpeg_sectors(stream, 1, 2);
    if (sectors.empty()) {
        fprintf(stderr, "fmv_disc: %s is no program stream of 2,324-byte packs\n", argv[2]);
        return 1;
    }
    if (data) {
        for (mkdisc_sector& s : sectors) {
            if (s.channel != 1) continue;
            s.submode = (uint8_t)((s.submode & ~MKDISC_SM_VIDEO) | MKDISC_SM_DATA);
            s.coding = 0;
        }
    }
    mkdisc_image image;
    const int cmds = mkdisc_add_dir(image, MKDISC_ROOT, "CMDS");
    mkdisc_add_file(image, cmds, "cdi_loader", module, MKDISC_ATTR_EXEC);
    mkdisc_add_sectors(image, MKDISC_ROOT, "STREAM.RTF", sectors, MKDISC_ATTR_FILE, 1);
    if (music) mkdisc_add_sectors(image, MKDISC_ROOT, "MUSIC.RTF", music_sectors(), MKDISC_ATTR_FILE, 2);
    if (steps) mkdisc_add_file(image, MKDISC_ROOT, "STEPS", std::vector<uint8_t>(steps, steps + strlen(steps)));
    if (mkdisc_write(image, argv[3]) != 0) {
        fprintf(stderr, "fmv_disc: cannot write %s\n", argv[3]);
        return 1;
    }
    size_t video = 0;
    for (const auto& s : sectors) video += s.channel == 1;
    printf("fmv_disc: %zu sectors, %zu %s, %zu audio%s%s%s\n", sectors.size(), video, data ? "video as data" : "video",
           sectors.size() - video, music ? ", and the music" : "", steps ? ", steps " : "", steps ? steps : "");
    return 0;
}

// Builds the FMV test disc at test time:
//   fmv_disc <boot module> <program stream> <out.bin>
// The disc holds the boot module as CMDS/cdi_loader and one real-time file,
// STREAM.RTF (file number 1): the program stream (2,324-byte packs) cut
// into MPEG real-time sectors, video on channel 1 and audio on channel 2.
#include <cstdio>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: fmv_disc <boot module> <program stream> <out.bin>\n");
        return 2;
    }
    const std::vector<uint8_t> module = mkdisc_read_file(argv[1]), stream = mkdisc_read_file(argv[2]);
    if (module.empty() || stream.empty()) {
        fprintf(stderr, "fmv_disc: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    const std::vector<mkdisc_sector> sectors = mkdisc_mpeg_sectors(stream, 1, 2);
    if (sectors.empty()) {
        fprintf(stderr, "fmv_disc: %s is no program stream of 2,324-byte packs\n", argv[2]);
        return 1;
    }
    mkdisc_image image;
    const int cmds = mkdisc_add_dir(image, MKDISC_ROOT, "CMDS");
    mkdisc_add_file(image, cmds, "cdi_loader", module, MKDISC_ATTR_EXEC);
    mkdisc_add_sectors(image, MKDISC_ROOT, "STREAM.RTF", sectors, MKDISC_ATTR_FILE, 1);
    if (mkdisc_write(image, argv[3]) != 0) {
        fprintf(stderr, "fmv_disc: cannot write %s\n", argv[3]);
        return 1;
    }
    size_t video = 0;
    for (const auto& s : sectors) video += s.channel == 1;
    printf("fmv_disc: %zu sectors, %zu video, %zu audio\n", sectors.size(), video, sectors.size() - video);
    return 0;
}

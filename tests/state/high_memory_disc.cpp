// Builds the high-memory test disc at test time:
//   high_memory_disc <boot module> <program stream> <out.bin>
// The disc holds the boot module as CMDS/cdi_loader and one real-time file,
// STREAM.RTF (file number 1): the program stream (2,324-byte packs) cut
// into MPEG real-time sectors, video on channel 1 and audio on channel 2,
// with a form-1 data sector on channel 3 after every second of them, each
// ending a record and filled with its own pattern, so that the CD file
// manager counts records and copies data while the MPEG play runs.
#include <cstdio>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: high_memory_disc <boot module> <program stream> <out.bin>\n");
        return 2;
    }
    const std::vector<uint8_t> module = mkdisc_read_file(argv[1]), stream = mkdisc_read_file(argv[2]);
    if (module.empty() || stream.empty()) {
        fprintf(stderr, "high_memory_disc: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    const std::vector<mkdisc_sector> mpeg = mkdisc_mpeg_sectors(stream, 1, 2);
    if (mpeg.empty()) {
        fprintf(stderr, "high_memory_disc: %s is no program stream of 2,324-byte packs\n", argv[2]);
        return 1;
    }
    std::vector<mkdisc_sector> sectors;
    size_t records = 0;
    for (size_t i = 0; i < mpeg.size(); i++) {
        // The last MPEG sector ends the file, so no data sector follows it.
        if (i % 2 == 0 && i + 1 < mpeg.size()) {
            mkdisc_sector data;
            data.channel = 3;
            data.submode = MKDISC_SM_DATA | MKDISC_SM_REALTIME | MKDISC_SM_EOR;
            data.data.resize(MKDISC_FORM1_SIZE);
            for (size_t k = 0; k < data.data.size(); k++) data.data[k] = (uint8_t)(records * 29 + k * 7 + 1);
            sectors.push_back(data);
            records++;
        }
        sectors.push_back(mpeg[i]);
    }
    mkdisc_image image;
    const int cmds = mkdisc_add_dir(image, MKDISC_ROOT, "CMDS");
    mkdisc_add_file(image, cmds, "cdi_loader", module, MKDISC_ATTR_EXEC);
    mkdisc_add_sectors(image, MKDISC_ROOT, "STREAM.RTF", sectors, MKDISC_ATTR_FILE, 1);
    if (mkdisc_write(image, argv[3]) != 0) {
        fprintf(stderr, "high_memory_disc: cannot write %s\n", argv[3]);
        return 1;
    }
    printf("high_memory_disc: %zu MPEG sectors, %zu data sectors\n", mpeg.size(), records);
    return 0;
}

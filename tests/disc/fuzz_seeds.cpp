// Writes the fuzzer's first inputs: images made by the builder, from sector
// 16 on (the fuzz target puts the sixteen sectors before it back).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

namespace {

// Builds the image and writes everything past its first sixteen sectors, because the fuzz target
// writes sixteen zero sectors before each input itself. It returns 1 when the seed file cannot be
// opened and nonzero when it cannot be closed, so `main` can OR the results together.
int write_seed(const std::string& folder, const char* name, mkdisc_image& image) {
    std::vector<uint8_t> bytes = mkdisc_build(image);
    std::string path = folder + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 1;
    size_t skip = 16 * (size_t)MKDISC_SECTOR_SIZE;
    fwrite(bytes.data() + skip, 1, bytes.size() - skip, f);
    return fclose(f) != 0;
}

}  // namespace

// Each seed's result is ORed into `failed`, so the exit status is nonzero when any seed could not
// be written. A wrong argument count exits with 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    int failed = 0;

    mkdisc_image game;
    int cmds = mkdisc_add_dir(game, MKDISC_ROOT, "CMDS");
    mkdisc_add_file(game, cmds, "cdi_loader", std::vector<uint8_t>(3000, 0x4E), MKDISC_ATTR_EXEC);
    // A root file whose name runs past thirty-one bytes, beside the executable `CMDS/cdi_loader`.
    mkdisc_add_file(game, MKDISC_ROOT, "a_name_longer_than_thirty_one_bytes", {1, 2, 3}, MKDISC_ATTR_FILE, 4);
    failed |= write_seed(folder, "game", game);

    mkdisc_image nested;
    int dir = MKDISC_ROOT;
    for (int depth = 0; depth < 6; depth++) {
        dir = mkdisc_add_dir(nested, dir, "d");
        mkdisc_add_file(nested, dir, "f", {(uint8_t)depth});
    }
    // An extra directory entry in the sixth-level directory that points back to the root. The
    // reader's walk then meets a directory that leads to one it has already seen.
    mkdisc_entry up;
    up.name = "up";
    up.parent = dir;
    up.attributes = MKDISC_ATTR_DIRECTORY;
    up.points_to = MKDISC_ROOT;
    nested.entries.push_back(up);
    failed |= write_seed(folder, "nested", nested);

    mkdisc_image records;
    // Five files of the same name, each with its record length set by hand to a different value
    // from 40 to 60 bytes.
    for (int length : {40, 44, 47, 48, 60}) {
        int e = mkdisc_add_file(records, MKDISC_ROOT, "abcd", {9}, 0x0123, 0x42);
        records.entries[(size_t)e].record_length = length;
    }
    // Four sectors, each on its own channel (0 to 3), all marked real-time form 2 audio.
    std::vector<mkdisc_sector> stream(4);
    for (size_t k = 0; k < stream.size(); k++) {
        stream[k].channel = (uint8_t)k;
        stream[k].submode = MKDISC_SM_REALTIME | MKDISC_SM_FORM2 | MKDISC_SM_AUDIO;
    }
    mkdisc_add_sectors(records, MKDISC_ROOT, "stream", stream, MKDISC_ATTR_FILE, 1);
    failed |= write_seed(folder, "records", records);

    mkdisc_image many;
    // 120 empty files that all share one name.
    for (int i = 0; i < 120; i++) mkdisc_add_file(many, MKDISC_ROOT, "file_of_the_disc", {});
    failed |= write_seed(folder, "many", many);
    return failed;
}

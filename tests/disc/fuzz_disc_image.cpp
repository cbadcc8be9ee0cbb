// libFuzzer target for the image reader. The input is an image from its
// label sector (16) on; sixteen zero sectors are put before it, so that the
// fuzzer spends its bytes on the label, the path table and the directories.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core.h"
#include "disc/disc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/gh_fuzz_disc_" + std::to_string((long)getpid()) + ".bin";
    }();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    static const std::vector<uint8_t> system_area(16 * DISC_SECTOR_SIZE, 0);
    fwrite(system_area.data(), 1, system_area.size(), f);
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    disc_image_is_game(path.c_str());
    if (disc_open_image(path.c_str()) == 0) {
        for (int i = 0; i < disc_file_count(); i++) {
            const disc_file* entry = disc_file_by_index(i);
            u8* block = nullptr;
            u32 bytes = 0;
            if (disc_load_file(entry, &block, &bytes) == 0) {
                if (bytes) (void)block[(bytes - 1)];  // the whole size lies inside the block
                free(block);
            }
            disc_find_file(entry->name);
            if (disc_file_index(entry) != i) abort();
        }
        u8 sector[DISC_SECTOR_SIZE];
        disc_read_sector((u32)(size / DISC_SECTOR_SIZE) + 16, sector);
    }
    disc_close_image();
    remove(path.c_str());
    return 0;
}

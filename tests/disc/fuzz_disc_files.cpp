// libFuzzer target for the readers of the player's own text files: a .cue
// sheet and grundholt.ini. The input: a 16-bit length (little-endian), that
// many bytes for the sheet, then the ini file. Both are written into a
// folder of the target's own, which also holds a small image of the game's
// disc (game.bin), so that a sheet naming it resolves.
//   - The sheet is resolved into a path buffer of full size and into one of
//     the size that the sheet's first byte picks; a result of 0 names the
//     game's disc, and the path is always a terminated string in its
//     buffer.
//   - The ini file is read into both buffers, then rewritten with the disc
//     entry for game.bin: read again, the entry must name game.bin in the
//     program's folder, whatever lines the old file held.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "disc/disc.h"

namespace {

constexpr size_t PATH_SIZE = 600;

std::string folder;

[[noreturn]] void broken(const char* rule) {
    fprintf(stderr, "fuzz_disc_files: %s\n", rule);
    abort();
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = size == 0 || fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && written;
}

// An image as far as the game check reads: the label sector with "CD-I "
// and the application identifier cdi_loader.
void write_game_disc(const std::string& path) {
    std::vector<uint8_t> image((DISC_LABEL_LSN + 1) * DISC_SECTOR_SIZE, 0);
    uint8_t* label = image.data() + DISC_LABEL_LSN * DISC_SECTOR_SIZE + DISC_USER_OFFSET;
    label[0] = 1;
    memcpy(label + 1, "CD-I ", 5);
    memset(label + 574, ' ', 128);
    memcpy(label + 574, "CDI_LOADER", 10);
    if (!write_file(path, image.data(), image.size())) broken("cannot write the disc image");
}

void remove_folder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void check_terminated(const char* out, size_t size, const char* what) {
    if (strnlen(out, size) == size) broken(what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder = std::string(base) + "/gh_fuzz_files_" + std::to_string((long)getpid());
    if (mkdir(folder.c_str(), 0700) != 0) broken("cannot make the folder");
    atexit(remove_folder);
    write_game_disc(folder + "/game.bin");
    snprintf(program_dir, sizeof program_dir, "%s", folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t sheet_size = data[0] | (size_t)data[1] << 8;
    data += 2, size -= 2;
    if (sheet_size > size) sheet_size = size;
    const std::string sheet = folder + "/sheet.cue", ini = folder + "/grundholt.ini";
    if (!write_file(sheet, data, sheet_size) || !write_file(ini, data + sheet_size, size - sheet_size)) return 0;

    char out[PATH_SIZE];
    const size_t short_size = 1 + (sheet_size ? data[0] : 0) % PATH_SIZE;
    for (size_t out_size : {PATH_SIZE, short_size}) {
        const int found = resolve_disc_path(sheet.c_str(), out, out_size);
        check_terminated(out, out_size, "a resolved path ran past its buffer");
        if (found == 0 && !disc_image_is_game(out)) broken("a sheet resolved to no image of the game");
    }

    for (size_t out_size : {PATH_SIZE, short_size}) {
        shared_ini_read_disc(out, out_size);
        check_terminated(out, out_size, "an ini entry ran past its buffer");
    }
    const std::string game = folder + "/game.bin";
    shared_ini_write_disc(game.c_str());
    if (shared_ini_read_disc(out, sizeof out) != 0 || game != out)
        broken("the rewritten ini file does not name the disc written");
    return 0;
}

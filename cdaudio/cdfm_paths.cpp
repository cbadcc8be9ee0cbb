// The CD file manager's paths: up to 16 open files of the disc, each with
// its own byte position, read by copying the 2,048 bytes of user data of
// their sectors into 68000 memory, and the get-status codes of a CD-file
// path that the kernel does not answer itself.
#include <cstring>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "disc/disc.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"

cdfm_path cdfm_paths[CDFM_PATH_COUNT];

namespace {

// Sound codes that arrive on a CD-file path belong to the audio driver.
bool is_sound_code(u16 code) { return code == 0x3B || code == 0x3C || code == 0x3D; }

// The kernel hands in only numbers that cdfm_open gave out, but a loaded
// state may name an entry that is free; such an entry, and a number outside
// the table, reads as an empty file.
const disc_file* file_of(int path) {
    if (path < 0 || path >= CDFM_PATH_COUNT) return nullptr;
    return cdfm_paths[path].file;
}

}  // namespace

void cdfm_copy_to_memory(u32 address, const u8* bytes, u32 count) {
    while (count) {
        u32 at = address & M68K_ADDRESS_MASK;
        u32 room = (u32)(M68K_MEMORY_SIZE - at);
        u32 run = count < room ? count : room;
        memcpy(m68k_memory + at, bytes, run);
        m68k_mark_written(at, run);
        bytes += run;
        address = at + run;
        count -= run;
    }
}

u32 cdfm_file_sectors(const disc_file* file) {
    if (!file) return 0;
    return (u32)(((u64)file->size + DISC_USER_SIZE - 1) / DISC_USER_SIZE);
}

void cdfm_read_file_sector(const disc_file* file, u64 index, u8* raw) {
    u64 lsn = file ? (u64)file->lsn + index : 0;
    if (!file || lsn > UINT32_MAX) {
        memset(raw, 0, DISC_SECTOR_SIZE);
        return;
    }
    disc_read_sector((u32)lsn, raw);
}

void cdfm_init() {
    for (cdfm_path& p : cdfm_paths) p = cdfm_path{0, nullptr, 0};
    cdfm_play = cdfm_play_state{};
}

int cdfm_open(const char* name, int) {
    const disc_file* file = disc_find_file(name);
    if (!file) {
        log_msg(1, "cdfm: file '%s' not found", name ? name : "");
        return -1;
    }
    for (int i = 0; i < CDFM_PATH_COUNT; i++) {
        if (cdfm_paths[i].in_use) continue;
        cdfm_paths[i] = cdfm_path{1, file, 0};
        return i;
    }
    return -1;
}

void cdfm_close(int path) {
    // The play stops without a word to the game or the MPEG side.
    if (cdfm_play.playing && cdfm_play.path == path) cdfm_play.playing = 0;
    if (path >= 0 && path < CDFM_PATH_COUNT) cdfm_paths[path].in_use = 0;
}

u32 cdfm_get_pos(int path) {
    if (path < 0 || path >= CDFM_PATH_COUNT) return 0;
    return cdfm_paths[path].pos;
}

int cdfm_set_pos(int path, u32 position) {
    if (path >= 0 && path < CDFM_PATH_COUNT) cdfm_paths[path].pos = position;
    return 0;
}

u32 cdfm_get_size(int path) {
    const disc_file* file = file_of(path);
    return file ? file->size : 0;
}

int cdfm_read(int path, u32 address, u32 count, u32* done) {
    const disc_file* file = file_of(path);
    u32 size = file ? file->size : 0;
    if (!file || cdfm_paths[path].pos >= size) return (int)E_EOF;
    u32& pos = cdfm_paths[path].pos;
    if (count > size - pos) count = size - pos;
    u8 raw[DISC_SECTOR_SIZE];
    u32 copied = 0;
    while (copied < count) {
        cdfm_read_file_sector(file, pos >> 11, raw);
        u32 offset = pos & (DISC_USER_SIZE - 1);
        u32 piece = DISC_USER_SIZE - offset;
        if (piece > count - copied) piece = count - copied;
        cdfm_copy_to_memory(address + copied, raw + DISC_USER_OFFSET + offset, piece);
        pos += piece;  // pos + count is at most size: no wrap
        copied += piece;
    }
    if (done) *done = copied;
    return 0;
}

int cdfm_getstat(u16 code) {
    if (is_sound_code(code)) return audio_getstat(code);
    log_msg(1, "cdfm: unknown getstat %x", code);
    return (int)E_UNKSVC;
}

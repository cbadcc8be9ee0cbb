// The open disc image: raw sector reads, the walk of the CD-i file system
// into the flat file table, whole-file reads and the look-ups.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/platform.h"
#include "core/core.h"
#include "disc/disc.h"
#include "disc/disc_text.h"

disc_file disc_files[DISC_MAX_FILES];
FILE* disc_image = nullptr;

namespace {

int file_count = 0;
u64 image_sectors = 0;  // whole raw sectors in the image
// Deeper directories are not walked (real discs nest a handful of levels).
constexpr int MAX_DEPTH = 32;
// A broken directory can hold thousands of records per sector, and every
// one may earn a complaint; past this many lines the walk only counts them,
// so a hostile image cannot fill the disc with the log.
constexpr u32 MAX_WALK_COMPLAINTS = 1024;

// One walk of the file system.
struct walk_state {
    // Sectors already walked as directory sectors: a directory that refers
    // to itself or to an ancestor is not walked a second time.
    std::vector<u8> walked;
    u32 complaints = 0;  // lines logged about the walk
    u32 unlogged = 0;    // further complaints, counted only
};

// Sector n of the image, n counted in 64 bits so that lsn + k never wraps.
void read_raw(u64 lsn, u8* buffer) {
    if (disc_image && lsn < image_sectors && platform_file_seek(disc_image, lsn * DISC_SECTOR_SIZE) == 0 &&
        fread(buffer, 1, DISC_SECTOR_SIZE, disc_image) == DISC_SECTOR_SIZE)
        return;
    memset(buffer, 0, DISC_SECTOR_SIZE);
}

// Whether the walk may log one more level-1 line; past MAX_WALK_COMPLAINTS
// lines it counts them instead.
bool may_complain(walk_state& walk) {
    if (walk.complaints < MAX_WALK_COMPLAINTS) {
        walk.complaints++;
        return true;
    }
    walk.unlogged++;
    return false;
}

void scan(walk_state& walk, u32 lsn, u32 size, int depth, const char* name) {
    if (depth > MAX_DEPTH) {
        if (may_complain(walk))
            log_msg(1, "disc: directory '%s' at lsn %u nested too deep, not walked", name, lsn);
        return;
    }
    u64 count = ((u64)size + DISC_USER_SIZE - 1) / DISC_USER_SIZE;
    if ((u64)lsn + count > image_sectors) {
        if (may_complain(walk))
            log_msg(1, "disc: directory '%s' at lsn %u (%u bytes) runs past the end of the image", name, lsn, size);
        count = lsn < image_sectors ? image_sectors - lsn : 0;
    }
    if (count && walk.walked[lsn]) {
        if (may_complain(walk))
            log_msg(1, "disc: directory '%s' at lsn %u was walked before, not walked again", name, lsn);
        return;
    }
    u8 raw[DISC_SECTOR_SIZE];
    for (u64 i = 0; i < count; i++) {
        u64 at = lsn + i;
        if (walk.walked[at]) continue;
        walk.walked[at] = 1;
        read_raw(at, raw);
        const u8* user = raw + DISC_USER_OFFSET;
        // A record starting below 2,048 may run on into the 280 bytes that
        // follow the user data; every field read lies within the raw sector.
        u32 offset = 0;
        while (offset < DISC_USER_SIZE) {
            const u8* r = user + offset;
            u32 length = r[0];
            if (length == 0) break;
            u32 n = r[32];
            u32 u = 33 + n + ((33 + n) & 1);
            char entry_name[32] = {};
            memcpy(entry_name, r + 33, n < 31 ? n : 31);
            u16 attributes = u + 6 <= length ? bytes_get_be16(r + u + 4) : 0;
            u8 fnum = u + 9 <= length ? r[u + 8] : 0;
            u32 entry_lsn = bytes_get_be32(r + 6);
            u32 entry_size = bytes_get_be32(r + 14);
            if (n == 1 && (r[33] == 0 || r[33] == 1)) {
                // the directory itself and its parent
            } else if (attributes & 0x8000) {
                scan(walk, entry_lsn, entry_size, depth + 1, entry_name);
            } else if (file_count >= DISC_MAX_FILES) {
                if (may_complain(walk)) log_msg(1, "disc: too many files, '%s' ignored", entry_name);
            } else {
                disc_file& f = disc_files[file_count++];
                memcpy(f.name, entry_name, sizeof f.name);
                f.lsn = entry_lsn;
                f.size = entry_size;
                f.fnum = fnum;
                f.attributes = attributes;
            }
            offset += length;
        }
    }
}

}  // namespace

void disc_close_image() {
    if (disc_image) fclose(disc_image);
    disc_image = nullptr;
    file_count = 0;
    image_sectors = 0;
    memset(disc_files, 0, sizeof disc_files);
}

int disc_open_image(const char* path) {
    disc_close_image();
    if (!path) return -1;
    disc_image = platform_file_open(path, "rb");
    if (!disc_image) return -1;
    image_sectors = platform_file_length(disc_image) / DISC_SECTOR_SIZE;

    u8 raw[DISC_SECTOR_SIZE];
    read_raw(DISC_LABEL_LSN, raw);
    const u8* label = raw + DISC_USER_OFFSET;
    if (memcmp(label + 1, "CD-I ", 5) != 0) {
        log_msg(1, "not a CD-i disc");
        return -1;
    }
    u32 path_table = bytes_get_be32(label + 148);
    if (path_table >= image_sectors)
        log_msg(1, "disc: path table at lsn %u lies beyond the end of the image", path_table);
    read_raw(path_table, raw);
    u32 root = bytes_get_be32(raw + DISC_USER_OFFSET + 2);
    if (root >= image_sectors) log_msg(1, "disc: root directory at lsn %u lies beyond the end of the image", root);
    read_raw(root, raw);
    u32 root_size = bytes_get_be32(raw + DISC_USER_OFFSET + 14);

    disc_scan_directory(root, root_size);

    for (int i = 0; i < file_count; i++)
        log_msg(1, "disc: %-14s lsn %6u size %9u fnum %u", disc_files[i].name, disc_files[i].lsn,
                disc_files[i].size, disc_files[i].fnum);
    return 0;
}

void disc_scan_directory(u32 lsn, u32 size) {
    walk_state walk;
    walk.walked.assign((size_t)image_sectors, 0);
    scan(walk, lsn, size, 0, "/");
    if (walk.unlogged) log_msg(1, "disc: %u more complaints about the file system not logged", walk.unlogged);
}

void disc_read_sector(u32 lsn, u8* buffer) { read_raw(lsn, buffer); }

int disc_load_file(const disc_file* entry, u8** data, u32* size) {
    *data = nullptr;
    *size = 0;
    if (!entry) return -1;
    u64 count = ((u64)entry->size + DISC_USER_SIZE - 1) / DISC_USER_SIZE;
    // No file can hold more sectors than the whole image; such a size is a
    // broken record and would ask for up to 4 GiB.
    if (count > image_sectors) {
        log_msg(1, "disc: '%s' claims %u bytes, more than the image holds", entry->name, entry->size);
        return -1;
    }
    u8* block = (u8*)malloc(count ? (size_t)count * DISC_USER_SIZE : 1);
    if (!block) {
        log_msg(1, "disc: no memory for '%s' (%u bytes)", entry->name, entry->size);
        return -1;
    }
    u8 raw[DISC_SECTOR_SIZE];
    for (u64 k = 0; k < count; k++) {
        read_raw((u64)entry->lsn + k, raw);
        memcpy(block + k * DISC_USER_SIZE, raw + DISC_USER_OFFSET, DISC_USER_SIZE);
    }
    *data = block;
    *size = entry->size;
    return 0;
}

const disc_file* disc_find_file(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < file_count; i++)
        if (disc_equal_ci(disc_files[i].name, name)) return &disc_files[i];
    return nullptr;
}

const disc_file* disc_file_by_index(int index) {
    if (index < 0 || index >= file_count) return nullptr;
    return &disc_files[index];
}

int disc_file_index(const disc_file* entry) {
    uintptr_t at = (uintptr_t)entry;
    uintptr_t first = (uintptr_t)disc_files;
    if (!entry || at < first || at >= (uintptr_t)(disc_files + file_count)) return -1;
    if ((at - first) % sizeof(disc_file)) return -1;
    return (int)((at - first) / sizeof(disc_file));
}

int disc_file_count() { return file_count; }

// The slot files: a slot's stream written whole to a new file that is then
// renamed over the old one, and read back with its size checked first.
#include <cstdio>
#include <cstdlib>

#include "base/platform.h"
#include "core/core.h"
#include "state/quick_save.h"

namespace {

// The new file of a save, beside the slot's file until it replaces it.
constexpr char NEW_FILE_SUFFIX[] = ".new";

}  // namespace

int quick_save_path(i32 slot, const char* suffix, char* out, size_t size) {
    char name[64];
    snprintf(name, sizeof name, "quicksave_%02d.state%s", slot + 1, suffix);
    return saves_path(out, size, name);
}

int quick_save_write_file(i32 slot) {
    char path[QUICK_SAVE_PATH_SIZE], temp[QUICK_SAVE_PATH_SIZE];
    if (quick_save_path(slot, "", path, sizeof path) != 0 ||
        quick_save_path(slot, NEW_FILE_SUFFIX, temp, sizeof temp) != 0)
        return -1;
    const state_stream& s = slot_streams[slot];
    FILE* f = fopen(temp, "wb");
    if (!f) return -1;
    const bool written = fwrite(s.data, 1, (size_t)s.size, f) == s.size;
    // The close flushes what the library still buffers: it can fail too.
    const bool closed = fclose(f) == 0;
    if (written && closed && platform_replace_file(temp, path) == 0) return 0;
    platform_remove_file(temp);
    return -1;
}

int quick_save_read_file(i32 slot) {
    char path[QUICK_SAVE_PATH_SIZE];
    if (quick_save_path(slot, "", path, sizeof path) != 0) return 1;
    FILE* f = fopen(path, "rb");
    if (!f) return 1;
    u64 size = 0;
    if (platform_file_kind_of(path, &size) != PLATFORM_FILE_REGULAR) {
        fclose(f);
        log_msg(1, "quick-save slot %d: '%s' is not a readable file", slot + 1, path);
        return -1;
    }
    if (size > QUICK_SAVE_MAX_FILE_SIZE) {
        fclose(f);
        log_msg(1, "quick-save slot %d: '%s' holds %llu bytes, more than any state (%llu)", slot + 1, path,
                (unsigned long long)size, (unsigned long long)QUICK_SAVE_MAX_FILE_SIZE);
        return -1;
    }
    // A new block of exactly the file's size; the stream's capacity says so,
    // so that a later capture into it grows the block instead of running
    // past it.
    const u64 capacity = size ? (u64)size : 1;
    u8* block = static_cast<u8*>(malloc((size_t)capacity));
    if (!block) {
        fclose(f);
        log_msg(1, "quick-save slot %d: no memory for %llu bytes", slot + 1, (unsigned long long)size);
        return -1;
    }
    state_stream& s = slot_streams[slot];
    state_stream_reset(&s, 0, 1);
    free(s.data);
    s.data = block;
    s.capacity = capacity;
    s.size = fread(block, 1, (size_t)size, f);
    fclose(f);
    if (s.size != size)
        log_msg(1, "quick-save slot %d: read %llu of %llu bytes of '%s'", slot + 1, (unsigned long long)s.size,
                (unsigned long long)size, path);
    slot_in_memory[slot] = 1;
    return 0;
}

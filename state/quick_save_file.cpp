// The slot files: a slot's stream written whole, then its checksum chunk,
// to a new file that is then renamed over the old one; read back with its
// size checked first and its chunks and checksum checked before anything
// of it is loaded.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/platform.h"
#include "core/core.h"
#include "state/quick_save.h"
#include "state/state_header.h"

namespace {

// Why the bytes of a slot file are a damaged file, or null when they hold a
// state that may be loaded: the state and its checksum chunk (state_size
// then ends before the chunk), or a state as builds before the checksum
// wrote it, whose last chunk is "RAM ". Bytes that do not begin with a
// state's header are left to the container, which refuses them.
const char* slot_file_damage(const u8* data, u64 size, u64* state_size) {
    *state_size = size;
    if (size < STATE_HEADER_SIZE || memcmp(data, STATE_MAGIC, 4) != 0) return nullptr;
    const u8* last = nullptr;
    for (u64 at = STATE_HEADER_SIZE; at < size;) {
        if (size - at < STATE_CHUNK_HEADER_SIZE) return "it ends inside a chunk's header";
        const u32 length = bytes_get_le32(data + at + 4);
        if (length > size - at - STATE_CHUNK_HEADER_SIZE) return "a chunk runs past its end";
        if (memcmp(data + at, QUICK_SAVE_CHECK_TAG, 4) == 0) {
            if (length != 4) return "its checksum chunk is not 4 bytes long";
            if (at + QUICK_SAVE_CHECK_CHUNK_SIZE != size) return "bytes follow its checksum";
            if (crc32(data, at) != bytes_get_le32(data + at + STATE_CHUNK_HEADER_SIZE))
                return "its checksum does not match its bytes";
            *state_size = at;
            return nullptr;
        }
        last = data + at;
        at += STATE_CHUNK_HEADER_SIZE + length;
    }
    if (!last || memcmp(last, STATE_MEMORY_TAG, 4) != 0) return "it ends neither in its checksum nor in its memory";
    return nullptr;
}

}  // namespace

int quick_save_path(i32 slot, const char* suffix, char* out, size_t size) {
    char name[64];
    snprintf(name, sizeof name, "quicksave_%02d.state%s", slot + 1, suffix);
    return saves_path(out, size, name);
}

int quick_save_write_file(i32 slot) {
    char path[QUICK_SAVE_PATH_SIZE], temp[QUICK_SAVE_PATH_SIZE];
    if (quick_save_path(slot, "", path, sizeof path) != 0 ||
        quick_save_path(slot, QUICK_SAVE_NEW_SUFFIX, temp, sizeof temp) != 0)
        return -1;
    const state_stream& s = slot_streams[slot];
    u8 check[QUICK_SAVE_CHECK_CHUNK_SIZE];
    memcpy(check, QUICK_SAVE_CHECK_TAG, 4);
    bytes_put_le32(check + 4, 4);
    bytes_put_le32(check + 8, crc32(s.data, s.size));
    FILE* f = platform_file_open(temp, "wb");
    if (!f) return -1;
    const bool written =
        fwrite(s.data, 1, (size_t)s.size, f) == s.size && fwrite(check, 1, sizeof check, f) == sizeof check;
    // The close flushes what the library still buffers: it can fail too.
    const bool closed = fclose(f) == 0;
    if (written && closed && platform_replace_file(temp, path) == 0) return 0;
    platform_remove_file(temp);
    return -1;
}

int quick_save_read_file(i32 slot) {
    char path[QUICK_SAVE_PATH_SIZE];
    if (quick_save_path(slot, "", path, sizeof path) != 0) return 1;
    FILE* f = platform_file_open(path, "rb");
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
    u64 state_size = 0;
    if (const char* damage = slot_file_damage(s.data, s.size, &state_size)) {
        log_msg(1, "quick-save slot %d: '%s' is damaged: %s", slot + 1, path, damage);
        s.size = 0;
        return -1;
    }
    // The stream holds the state alone, as a save leaves it.
    s.size = state_size;
    slot_in_memory[slot] = 1;
    return 0;
}

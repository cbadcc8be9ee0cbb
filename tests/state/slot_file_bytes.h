// Quick-save files as the tests make and take them apart: a state and its
// checksum chunk ("CRC ", 4 bytes, the CRC-32 of everything before the
// tag), the state of a file without it, and an NVR file of a state copied
// under another name into a free slot of the "OS9 " chunk.
#pragma once

#include <cstring>
#include <vector>

#include "base/crc32.h"
#include "os9/os9.h"
#include "tests/state/chunk_bytes.h"

// The state with its checksum chunk after it, as a save writes the file.
inline std::vector<u8> slot_file_of(const std::vector<u8>& state) {
    std::vector<u8> file = state;
    const char tag[] = "CRC ";
    file.insert(file.end(), tag, tag + 4);
    file.resize(file.size() + 8);
    chunk_put_word(file, file.size() - 8, 4);
    chunk_put_word(file, file.size() - 4, crc32(state.data(), state.size()));
    return file;
}

// The file less a checksum chunk at its end (the whole file without one).
inline std::vector<u8> slot_file_state(const std::vector<u8>& file) {
    const size_t n = file.size();
    if (n >= 24 && memcmp(&file[n - 12], "CRC ", 4) == 0 && chunk_word(file, n - 8) == 4)
        return std::vector<u8>(file.begin(), file.end() - 12);
    return file;
}

// The file signed anew after a change to its state.
inline std::vector<u8> slot_file_resigned(const std::vector<u8>& file) { return slot_file_of(slot_file_state(file)); }

// The offset of the NVR slots in a state's "OS9 " chunk (after the free
// list's blocks and the fixed tables), or 0 when the chunk is missing.
inline size_t state_nvr_slots(const std::vector<u8>& state) {
    const size_t os9 = chunk_in_state(state, "OS9 ");
    if (!os9 || os9 + 12 > state.size()) return 0;
    const size_t payload = os9 + 8;
    return payload + 4 + 8 * (size_t)chunk_word(state, payload) + 4 + sizeof os9_processes + 4 + sizeof os9_alarms +
           4 + 4 * 8 + sizeof os9_modules + 4 + 4 + 4 * 4 + sizeof(m68k_state) + sizeof os9_paths;
}

// The offsets of the 32 NVR slots in a state (each an in-use word, and for
// a file in use its name field, length and bytes); none when they do not
// fit in the state.
inline std::vector<size_t> state_nvr_slot_offsets(const std::vector<u8>& state) {
    std::vector<size_t> slots;
    size_t at = state_nvr_slots(state);
    for (int slot = 0; at && slot < NVR_MAX_FILES; slot++) {
        if (at + 4 > state.size()) return {};
        slots.push_back(at);
        if (chunk_word(state, at) == 0) {
            at += 4;
            continue;
        }
        if (at + 4 + 64 + 4 > state.size()) return {};
        at += 4 + 64 + 4 + chunk_word(state, at + 4 + 64);
    }
    return slots;
}

// The offset of the 64-byte name field of the NVR file of that name in a
// state, or 0.
inline size_t state_nvr_name(const std::vector<u8>& state, const char* name) {
    for (size_t at : state_nvr_slot_offsets(state))
        if (chunk_word(state, at) != 0 && strncmp(reinterpret_cast<const char*>(&state[at + 4]), name, 64) == 0)
            return at + 4;
    return 0;
}

// The state with the NVR file of that name copied, bytes and all, under
// copy_name into the first free slot after it; the "OS9 " chunk's length
// follows. False when there is no such file or no free slot after it.
inline bool state_copy_nvr_file(std::vector<u8>& state, const char* name, const char* copy_name) {
    const size_t name_at = state_nvr_name(state, name);
    if (!name_at) return false;
    const size_t length = chunk_word(state, name_at + 64);
    std::vector<u8> copy(state.begin() + (long)(name_at - 4), state.begin() + (long)(name_at + 64 + 4 + length));
    memset(&copy[4], 0, 64);
    strncpy(reinterpret_cast<char*>(&copy[4]), copy_name, 63);
    for (size_t at : state_nvr_slot_offsets(state)) {
        if (at < name_at || chunk_word(state, at) != 0) continue;
        state.erase(state.begin() + (long)at, state.begin() + (long)at + 4);
        state.insert(state.begin() + (long)at, copy.begin(), copy.end());
        const size_t os9 = chunk_in_state(state, "OS9 ");
        chunk_put_word(state, os9 + 4, chunk_word(state, os9 + 4) + (u32)copy.size() - 4);
        return true;
    }
    return false;
}
